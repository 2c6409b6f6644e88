#pragma once
// Item Setting: per stock item, the fewest and most units Generate Sales puts in one invoice
// and whether its quantities take decimals.
class App;
class GridPopup;

// Pushes the grid, one row per item that has a setting; the user adds the others as rows.
void item_setting_grid(App& app);
// The grid's accept: saves every row and clears the setting of items no longer listed. Throws
// the message for the grid's error line; nothing is saved then. Esc on an unchanged grid
// writes nothing.
void save_item_setting(GridPopup& grid, App& app);
