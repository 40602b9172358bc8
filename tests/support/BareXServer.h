#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// An X server of a test's own, started bare: no window manager, and no client
// has interned anything on it, as xvfb-run gives a validator in CI. Atoms that
// window managers and desktops intern (WM_PROTOCOLS, _NET_WM_STATE, ...) do
// not exist there until some client makes them.
//
// The server picks a free display number itself (-displayfd), so tests side
// by side never race for one. It is stopped when the object goes.
class BareXServer
{
public:
    BareXServer();
    ~BareXServer();

    BareXServer (const BareXServer&) = delete;
    BareXServer& operator= (const BareXServer&) = delete;

    // ":N" once the server answers; empty when it could not be started, and
    // failure then says why.
    const std::string& display() const { return name; }
    const std::string& failure() const { return whyNot; }

    // Which of these atoms the display's server holds, asked without making
    // any of them. Empty when the display cannot be opened.
    static std::vector<std::string> heldAtoms (const std::string& display, const std::vector<std::string>& names);

    // How many top-level windows on the display's server are mapped and
    // viewable; -1 when the display cannot be opened.
    static int viewableTopLevelWindows (const std::string& display);

private:
    pid_t pid = -1;
    std::string name, whyNot;
};
