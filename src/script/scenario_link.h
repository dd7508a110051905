// A scenario carried in a link: deflated (raw, as browsers' CompressionStream
// "deflate-raw" writes it) and written in base64url, without padding.
// Decoding is bounded as the runner bounds a scenario file: the text is
// refused as soon as it grows past kMaxScenarioBytes, never inflated whole.
#pragma once

#include <string>
#include <string_view>

#include "model/reason.h"

namespace mp {

std::string ScenarioToLink(std::string_view scenario);

// The scenario a link's text holds; false with why (LinkDamaged, or
// ScenarioTooLarge) when it holds none.
bool ScenarioFromLink(std::string_view link, std::string& scenario, Reason& why);

}  // namespace mp
