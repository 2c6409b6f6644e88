#pragma once
// Start-up: hands the report dispatcher the builders of the GST returns, the correction list,
// CMP-08 and the GST rate setup, and the export form the writers of the return files, all of
// which live above the reports and print folders.
void install_gst_reports();
