#pragma once
// "关于Korvel": a small window owned by the main window, opened without
// blocking, with the contact lines, the program's picture, a link to the
// product web site, the program's version and "许可证…", which opens the
// licence window. One at a time: opening it again brings it forward.
#include <windows.h>

#include <string>

namespace korvel::app::win32 {

// `siteRoot`: the site's root address ("https://host/").
void openAboutWindow(HWND owner, const std::wstring& siteRoot);

}  // namespace korvel::app::win32
