#pragma once
#include <string>
#include <vector>

namespace fw {

// How the desktop names and pictures the running application.
struct AppIdentity {
  // The name the system shows: message-box titles, the window class.
  std::string name;
  // The desktop entry's file name without ".desktop": what the desktop
  // matches the windows to (the application id under Wayland).
  std::string desktopEntry;
  // The icon's picture files, one per size; a path starting with ":/" names a
  // picture built into the program.
  std::vector<std::string> iconFiles;
};

// Gives the running application its name, desktop entry and icon: every
// window, message boxes included, carries the icon from here on. A picture
// file that does not load is left out; with none loading, the windows keep
// the system's picture. Raises RuntimeException before RuntimeInit or off the
// main thread.
void SetAppIdentity(const AppIdentity& identity);

}  // namespace fw
