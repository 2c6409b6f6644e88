#pragma once
// What a pay head's type makes of its amount in a payroll voucher: the employee's earning,
// a deduction from the employee's pay, or the employer's own cost owed to a fund.
#include <string>

enum class PayHeadKind { earning, deduction, employer };

PayHeadKind pay_head_kind(const std::string& payhead_type);
