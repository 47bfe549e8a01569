#include "workbook/xlsx/ZipArchive.h"

#include <zip.h>

#include "workbook/WorkbookError.h"

namespace ratedesk::workbook::xlsx {

namespace {

std::string zipErrorText(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::string foldPartName(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    for (char c : name) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        folded.push_back(c);
    }
    const std::size_t start = folded.find_first_not_of('/');
    folded.erase(0, start == std::string::npos ? folded.size() : start);
    return folded;
}

// Keeps zip_error_t cleanup in one place.
struct ZipArchive::Source {
    zip_error_t error;
    Source() { zip_error_init(&error); }
    ~Source() { zip_error_fini(&error); }
};

ZipArchive::ZipArchive(std::string_view bytes) : source_(std::make_unique<Source>()) {
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &source_->error);
    if (source == nullptr)
        throw DamagedWorkbook("the zip container cannot be opened: " +
                              zipErrorText(&source_->error));
    // ZIP_CHECKCONS compares every local header with the central directory, which
    // catches entries that point at another member's data (overlapping zip bombs).
    archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &source_->error);
    if (archive_ == nullptr) {
        zip_source_free(source);
        throw DamagedWorkbook("the zip container is broken: " + zipErrorText(&source_->error));
    }

    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name == nullptr) continue;
        std::string folded = foldPartName(name);
        if (folded.empty() || folded.back() == '/') continue;  // folders
        // Two members with one part name: which is the part is undefined, so
        // reading either could show the wrong data.
        if (!entries_.emplace(folded, static_cast<std::uint64_t>(i)).second)
            throw DamagedWorkbook("the zip container holds two members named " + std::string(name));
    }
}

ZipArchive::~ZipArchive() {
    if (archive_ != nullptr) zip_discard(archive_);
}

std::optional<std::uint64_t> ZipArchive::find(std::string_view partName) const {
    const auto it = entries_.find(foldPartName(partName));
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

ZipArchive::Reader::Reader(ZipArchive& archive, std::uint64_t index, std::string partName)
    : partName_(std::move(partName)) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.archive_, index, 0, &stat) != 0)
        throw DamagedWorkbook(partName_ + ": " + zipErrorText(zip_get_error(archive.archive_)));
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        throw DamagedWorkbook(partName_ +
                              " is encrypted inside the zip container, which OOXML does not allow");
    if (stat.valid & ZIP_STAT_SIZE) {
        declaredKnown_ = true;
        declared_ = stat.size;
        if (declared_ > kMaxEntrySize) throw DamagedWorkbook(partName_ + " inflates past 1 GiB");
    }
    file_ = zip_fopen_index(archive.archive_, index, 0);
    if (file_ == nullptr) {
        zip_error_t* error = zip_get_error(archive.archive_);
        const int code = zip_error_code_zip(error);
        if (code == ZIP_ER_COMPNOTSUPP || code == ZIP_ER_ENCRNOTSUPP)
            throw DamagedWorkbook(partName_ +
                                  " is stored with a compression method this reader "
                                  "does not support");
        throw DamagedWorkbook(partName_ + " cannot be read: " + zipErrorText(error));
    }
}

ZipArchive::Reader::~Reader() {
    if (file_ != nullptr) zip_fclose(file_);
}

std::size_t ZipArchive::Reader::read(std::span<char> buffer) {
    const zip_int64_t n = zip_fread(file_, buffer.data(), buffer.size());
    if (n < 0) {
        zip_error_t* error = zip_file_get_error(file_);
        if (zip_error_code_zip(error) == ZIP_ER_CRC)
            throw DamagedWorkbook(partName_ + " fails its CRC check");
        throw DamagedWorkbook(partName_ + " cannot be inflated: " + zipErrorText(error));
    }
    inflated_ += static_cast<std::uint64_t>(n);
    // Counted on the bytes actually inflated: headers may lie.
    if (inflated_ > kMaxEntrySize) throw DamagedWorkbook(partName_ + " inflates past 1 GiB");
    if (declaredKnown_ && inflated_ > declared_)
        throw DamagedWorkbook(partName_ + " inflates past the size its zip headers state");
    return static_cast<std::size_t>(n);
}

}  // namespace ratedesk::workbook::xlsx
