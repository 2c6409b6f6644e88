#pragma once
// The members of the open online company: the office staff logins that may open it, each with
// a role in it. "Users and Roles" lists them and gives access, changes a role or removes one;
// every change is one office call, after which the list is read again.
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "online/office_client.h"

class App;

// The key of the role whose display name is exactly the text ("" when none).
std::string role_from_display(const std::string& text);
// The four roles that can be given, as pick-list rows of their display names.
std::vector<Opt> member_role_options();

class UsersScreen : public Screen {
public:
    std::string title() override { return "Users and Roles"; }
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    std::vector<Button> buttons() override;
    std::vector<Button> hints() override;

    // Reads the members again in a background step.
    void load();
    // Reads the office staff, then opens the give-access form.
    void add_user();
    void add_user_form(const std::vector<cloud::Staff>& staff);
    // The menu of roles (and removal) for one member.
    void choose_role(const cloud::Member& member);

    bool requested = false;
    std::vector<cloud::Member> members;
    int selected = 0;
};

std::unique_ptr<UsersScreen> make_users_screen();

// Whether the signed-in login may change the members of the open online company: an office
// administrator, or a member whose role there carries the right to manage users. Shows why not.
bool may_change_members(App& app);
