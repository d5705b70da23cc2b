#pragma once
// Korvel's licence and the licences of the libraries compiled into it or linked, as
// the about window shows them; the packages ship the same two files.
#include <string>
#include <string_view>

namespace korvel::about {

// LICENSE: Korvel's own MIT licence.
std::string_view licenceText();

// packaging/third-party-licences.txt: each library, where it is used, its copyright
// and licence, then the full texts of the licences named there.
std::string_view thirdPartyLicences();

// What the about window's licence window shows: the program and its version, its
// licence, then the third-party list and texts.
std::string licenceWindowText();

}  // namespace korvel::about
