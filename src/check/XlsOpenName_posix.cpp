#include "check/XlsOpenName.h"

namespace korvel::check {

XlsOpenName::XlsOpenName(const std::filesystem::path& file) : name_(file.native()) {}

XlsOpenName::~XlsOpenName() = default;

}  // namespace korvel::check
