#include "core/pay_head_kind.h"

PayHeadKind pay_head_kind(const std::string& payhead_type) {
    if (payhead_type.find("Deduction") != std::string::npos) return PayHeadKind::deduction;
    // "Employer's Statutory Contributions", "Employer's Other Charges": not the employee's pay.
    if (payhead_type.rfind("Employer's", 0) == 0) return PayHeadKind::employer;
    return PayHeadKind::earning;
}
