#include "tools/generate_sales_form.h"

#include "app/app.h"

void open_generate_sales(App& app) { app.message("Not available yet"); }
