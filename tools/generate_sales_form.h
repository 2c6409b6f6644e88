#pragma once
// The "Generate Sales" form: dates, items and rules for planning a period's sales invoices,
// then the preview that saves them.

class App;

// Opens the "Generate Sales" form over the current screen.
void open_generate_sales(App& app);
