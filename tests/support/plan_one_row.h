#pragma once
// Plans a sheet of one heading row and one data row with a planner of the Excel import
// (import_xl::plan_ledgers or plan_items) and gives that row's plan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interchange/excel_import_plan.h"

template <class Planner>
import_xl::PlanRow plan_one_row(Planner planner, const Books& books, const std::vector<std::string>& headings,
                                const std::vector<std::string>& cells) {
    const import_xl::Plan plan = planner(books, import_xl::SheetRows{headings, cells}, {});
    EXPECT_EQ(plan.rows.size(), 1u);
    return plan.rows.empty() ? import_xl::PlanRow{} : plan.rows[0];
}
