#pragma once
// Payroll of a period from the cost-centre allocations of Payroll vouchers: the Pay Sheet of
// all employees, or one employee's Pay Slip.
#include "core/books.h"
#include "core/report_records.h"

RTable pay_sheet(Books& books, const RQuery& q);
