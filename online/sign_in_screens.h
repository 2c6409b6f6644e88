#pragma once
// Signing in to the office: the "Sign in" form (login e-mail and password), the
// "Two-step verification" form (the authenticator's six digits) and the closing step that
// reads the office user's profile and companies and shows the company list with them.
#include <memory>
#include <string>

class App;
class FormEditor;

// The forms; the caller pushes the sign-in form, which pushes the code form itself.
std::unique_ptr<FormEditor> make_sign_in(App& app);
std::unique_ptr<FormEditor> make_code_form(App& app);
// Reads the profile and the companies in a background step; failures go to the form's error
// line (the message line when form is null) and leave the user signed out.
void finish_sign_in(App* app, FormEditor* form);
