/*
 * Shows a tool's result boxes on its owner window: completion, unresolved ports or a failure with
 * its cause.
 */
#include "dialogs/Boxes.h"

namespace ratedesk {

void showCompletionBox(OwnerWindow& owner) {
    owner.showBox(BoxKind::Information, kStatusBoxTitle, kCompletedText);
}

// Counts of 3 and 2 give "3 POD mismatches and 2 POL mismatches found"; a zero count is left out.
std::optional<std::string> mismatchWarningText(long long podMismatches, long long polMismatches) {
    const std::string pod = std::to_string(podMismatches) + " POD mismatches";
    const std::string pol = std::to_string(polMismatches) + " POL mismatches";
    if (podMismatches > 0 && polMismatches > 0) return pod + " and " + pol + " found";
    if (podMismatches > 0) return pod + " found";
    if (polMismatches > 0) return pol + " found";
    return std::nullopt;
}

// The counts alone decide: with both at zero no box appears, even if unresolved has entries.
void showMismatchWarning(OwnerWindow& owner, long long podMismatches, long long polMismatches,
                         const std::vector<UnresolvedText>& unresolved, std::string_view heading) {
    const auto text = mismatchWarningText(podMismatches, polMismatches);
    if (!text) return;
    // Without texts to list, the plain box is used, so there are no empty details to unfold.
    if (unresolved.empty())
        owner.showBox(BoxKind::Warning, kWarningTitle, *text);
    else
        owner.showDetailedBox(BoxKind::Warning, kWarningTitle, *text,
                              unresolvedDetails(unresolved, heading));
}

void showMscFailureBox(OwnerWindow& owner, std::string_view cause) {
    owner.showDetailedBox(BoxKind::Information, kStatusBoxTitle, kMscFailureText, cause);
}

}  // namespace ratedesk
