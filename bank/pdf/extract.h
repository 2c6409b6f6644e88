#pragma once
// The entry of the PDF reader: the positioned text of every page of a file.
#include <string>
#include <vector>

#include "bank/pdf/content.h"

namespace pdf {

// One PageText per page, in page order. Raises std::runtime_error when the file is not a PDF
// or cannot be opened, and NeedPassword when the password does not open it. A page whose
// content is damaged or too large keeps the runs read before the fault and says why in
// `problem`; the other pages are read as usual.
std::vector<PageText> extract(const std::string& bytes, const std::string& password);

}  // namespace pdf
