#pragma once
// The open company's information panel at the left of the Home menu and of the menus docked
// beside it: the period and dates in one box, the business details in another at the foot.
// Drawn afresh at every paint from the open books; it keeps nothing.
#include <string>
#include <utility>
#include <vector>

class App;
class Painter;
struct CompanyInfo;

using PanelPairs = std::vector<std::pair<std::string, std::string>>;

// Draws the panel into the column x..x+width, from top down to bottom.
void draw_company_panel(Painter& p, App& app, int x, int width, int top, int bottom);

// One section box of the panel at x, width w, from the running y, which it advances past the
// box. big and small may be empty.
void panel_box(Painter& p, int x, int w, int& y, const std::string& title, const std::string& big,
               const std::string& small, const PanelPairs& pairs, int value_font);
// The box's height before its rows, for the given big and small texts.
int panel_box_base(Painter& p, int w, const std::string& big, const std::string& small);

// The address, city, state and PIN, each trimmed, the non-empty ones joined by ", ".
std::string panel_address_line(const CompanyInfo& c);
// "Monday" ... "Sunday" of a yyyymmdd date.
std::string weekday_name(int date);
