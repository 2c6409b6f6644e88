#pragma once
// Start-up: hands the report dispatcher the builders of the GST returns, the correction list,
// CMP-08 and the GST rate setup, which live above the reports folder.
void install_gst_reports();
