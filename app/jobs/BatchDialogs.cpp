#include "app/jobs/BatchDialogs.h"

#include <utility>

namespace ratedesk {

class SheetDialogs::Owner : public OwnerWindow {
  public:
    explicit Owner(SheetDialogs& dialogs) : dialogs_(dialogs) {}
    std::string askOpenFile(const FileRequest&) override {
        return std::exchange(dialogs_.path_, std::string());
    }
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override {
        dialogs_.keep(kind, title, text, {});
    }
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override {
        dialogs_.keep(kind, title, text, details);
    }
    bool offerChoice(std::string_view, std::string_view, std::string_view) override {
        return false;
    }

  private:
    SheetDialogs& dialogs_;
};

std::unique_ptr<OwnerWindow> SheetDialogs::makeOwnerWindow(OwnerPlacement) {
    return std::make_unique<Owner>(*this);
}

void SheetDialogs::showBox(BoxKind kind, std::string_view title, std::string_view text) {
    keep(kind, title, text, {});
}

void SheetDialogs::showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                                   std::string_view details) {
    keep(kind, title, text, details);
}

void SheetDialogs::keep(BoxKind kind, std::string_view title, std::string_view text,
                        std::string_view details) {
    if (kind != BoxKind::Warning) return;
    std::string warning = std::string(title) + ": " + std::string(text);
    if (!details.empty()) warning += " (" + std::string(details) + ")";
    warnings_.push_back(std::move(warning));
}

}  // namespace ratedesk
