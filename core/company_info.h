#pragma once
// The company's details. Most fields live in the meta table under keys of the same name;
// path, folder, last_date, old_data and newer_data describe the file and are not stored.
#include <cstdint>
#include <string>

struct CompanyInfo {
    std::string path;
    std::string name;
    std::string mailing;
    std::string address;
    std::string state = "Rajasthan";
    std::string country = "India";
    std::string pin;
    std::string phone;
    std::string email;
    std::string gstin;
    std::string pan;
    std::string sync_company;
    std::string gst_reg_type = "Regular";
    std::string gst_period = "Monthly";
    std::string tan;
    std::string cin;
    int32_t gst_from = 0;
    std::string gst_reg_hist;
    double gst_comp_rate = 1.0;
    int32_t fy_from = 20260401;
    int32_t books_from = 20260401;
    bool f_inventory = true;
    std::string proprietor;
    std::string city;
    std::string branch;
    std::string business_id;
    int32_t folder = 0;
    int32_t last_date = 0;
    bool old_data = false;
    // Saved by a newer version of the program: listed, never opened.
    bool newer_data = false;
    // Why a listed company cannot be opened, in words ("the disk is full"); empty when it can.
    std::string fault;
    // Its books may be read but not written (their folder, disk or file is read-only): listed
    // with that fault and never opened, but read whole, so a backup copies them.
    bool read_only = false;
    bool operator==(const CompanyInfo&) const = default;
};
