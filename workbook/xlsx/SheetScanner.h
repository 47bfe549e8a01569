#pragma once

#include "workbook/xlsx/ChunkSources.h"
#include "workbook/xlsx/XmlStream.h"

namespace ratedesk::workbook::xlsx {

// A well-formedness-checking XML scanner for worksheet parts, several times
// faster than expat. It delivers the same events as parseXml, or gives up
// and returns false where it meets anything it does not handle or expat would
// refuse: a DOCTYPE, an encoding other than UTF-8, an undeclared entity,
// invalid UTF-8 or characters, mismatched or unclosed elements, nesting
// deeper than kMaxXmlDepth, a token longer than a few MiB. It also gives up
// where the handler or the source throws a WorkbookError: the caller then
// reads the part again with expat, with a fresh handler, for expat's result
// or error. Other exceptions (bad_alloc) pass through.
bool scanXml(ChunkSource& source, XmlHandler& handler);

}  // namespace ratedesk::workbook::xlsx
