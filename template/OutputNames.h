#pragma once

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

// base + "_Filled.xls" and base + "_CubicValues.xls" (Hyundai, OOCL, HSUD, HAPAG).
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

// MSC base + "_Filled.xlsx" and MSC base + "_Cubicval.xlsx".
OutputNames mscOutputNames(std::string_view sourcePath);

// The two ways the converters name a pair: converterOutputNames (.xls) and
// mscOutputNames (.xlsx). A name of one is never a name of the other.
enum class OutputFamily { Converter, Msc };

// The specified names of the family.
OutputNames specifiedOutputNames(OutputFamily family, std::string_view sourcePath);

// The names a pair is saved under: those given (a batch keeping two sheets'
// pairs apart), else the specified ones of the family.
OutputNames outputNamesOf(const std::optional<OutputNames>& given, OutputFamily family,
                          std::string_view sourcePath);

// Names that keep a sheet's pair apart from another sheet's of the same
// batch whose specified names coincide: the whole file name, extension and
// all, before the parts (in/HMM.April.xlsx -> in/HMM.April.xlsx_Filled.xls,
// msc/mut101.xls -> msc/mut101.xls_Filled.xlsx); a copy number from 2 on
// goes before them too (in/X.xls (2)_Filled.xls).
OutputNames apartOutputNames(OutputFamily family, std::string_view sourcePath, int copy = 1);

}  // namespace ratedesk
