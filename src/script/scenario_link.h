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

// Any bytes the same way (a plate's state): inflated in pieces and refused
// with tooLarge as soon as they pass most, with LinkDamaged when the link
// holds none.
std::string BytesToLink(std::string_view bytes);
bool BytesFromLink(std::string_view link, std::size_t most, const Reason& tooLarge, std::string& bytes, Reason& why);

}  // namespace mp
