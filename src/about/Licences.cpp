#include "about/Licences.h"

#include "about/Version.h"

namespace korvel::about {

namespace {

// Raw string literals written at build time by cmake/EmbedText.cmake.
constexpr std::string_view kLicence =
#include "about/LicenceText.inc"
    ;
constexpr std::string_view kThirdParty =
#include "about/ThirdPartyText.inc"
    ;

}  // namespace

std::string_view licenceText() { return kLicence; }

std::string_view thirdPartyLicences() { return kThirdParty; }

std::string licenceWindowText() {
    std::string text = "Korvel " KORVEL_VERSION "\n\n";
    text += kLicence;
    text += "\n\n";
    text += kThirdParty;
    return text;
}

}  // namespace korvel::about
