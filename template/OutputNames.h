#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ratedesk {

// What the tools add to a source's name; a name holding one is an output's.
inline constexpr std::string_view kFilledPart = "_Filled";
inline constexpr std::string_view kCubicValuesPart = "_CubicValues";
inline constexpr std::string_view kMscCubicValuesPart = "_Cubicval";
inline constexpr std::string_view kUpdatedPart = "_updated";

struct OutputNames {
    std::string filled;
    std::string cubicValues;
};

// The path from the file system's root, as UTF-8 text, for telling the user
// where a file is.
std::string fullPathText(std::string_view utf8Path);

// The last component of a path; '/' and '\\' both separate folders.
std::string_view lastPathComponent(std::string_view path);

// The text before the first "."; a text without "." whole.
std::string_view cutAtFirstDot(std::string_view name);

// The chosen path with its folders unchanged and its file name cut at the
// file name's first ".": C:/Rates/2021.03/HMM.March.xls -> C:/Rates/2021.03/HMM.
std::string outputBase(std::string_view sourcePath);

// A converter's file name: the last component cut at its first ".".
std::string converterFileName(std::string_view sourcePath);

// base + "_Filled.xls" and base + "_CubicValues.xls" (kConverterNaming, below).
OutputNames converterOutputNames(std::string_view sourcePath);

// The rate difference finder's extension: the file name's text after its
// first "." up to its second "." or its end. Throws OutputNameError when the
// file name holds no ".".
std::string comparisonExtension(std::string_view sourcePath);

// base + "_Filled_updated." + extension and base + "_CubicValues_updated." + extension.
OutputNames comparisonOutputNames(std::string_view sourcePath);

// The path less its last five characters, whatever they are (HMM.xls -> HM).
// Throws OutputNameError when the file name itself is shorter: the cut would
// reach into the folder.
std::string mscBase(std::string_view sourcePath);

// MSC base + "_Filled.xlsx" and MSC base + "_Cubicval.xlsx" (kMscNaming, below).
OutputNames mscOutputNames(std::string_view sourcePath);

// How a converter names the pair it saves for a sheet: a base made from the
// sheet's path, the parts added to it, and the extension.
struct OutputNaming {
    std::string (*base)(std::string_view sourcePath);
    std::string_view filledPart;
    std::string_view cubicValuesPart;
    std::string_view extension;

    // The specified names: base + part + extension.
    OutputNames operator()(std::string_view sourcePath) const;
    // Names that keep a sheet's pair apart from another sheet's of the same
    // batch whose specified names coincide: the whole path, extension and
    // all, before the parts (in/HMM.April.xlsx -> in/HMM.April.xlsx_Filled.xls,
    // msc/mut101.xls -> msc/mut101.xls_Filled.xlsx); a copy number from 2 on
    // goes before them too (in/X.xls (2)_Filled.xls).
    OutputNames apart(std::string_view sourcePath, int copy = 1) const;

    bool operator==(const OutputNaming&) const = default;
};

// The two ways the converters name a pair: .xls after the name cut at its
// first "." (Hyundai, OOCL, HSUD, HAPAG), and .xlsx after the path less five
// characters (MSC). A name of one is never a name of the other.
inline constexpr OutputNaming kConverterNaming{.base = outputBase,
                                               .filledPart = kFilledPart,
                                               .cubicValuesPart = kCubicValuesPart,
                                               .extension = ".xls"};
inline constexpr OutputNaming kMscNaming{.base = mscBase,
                                         .filledPart = kFilledPart,
                                         .cubicValuesPart = kMscCubicValuesPart,
                                         .extension = ".xlsx"};

// Every naming a converter saves under: the import check and the changes
// command find a Filled workbook's CubicValues beside it by these parts.
inline constexpr std::array<OutputNaming, 2> kOutputNamings{kConverterNaming, kMscNaming};

// The names a pair is saved under: those given (a batch keeping two sheets'
// pairs apart), else the naming's specified ones.
OutputNames outputNamesOf(const std::optional<OutputNames>& given, const OutputNaming& naming,
                          std::string_view sourcePath);

}  // namespace ratedesk
