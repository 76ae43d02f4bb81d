// The song file loader: reads a song file into the song store.
#pragma once
#include <string_view>

namespace vx {

void LoadSong(std::string_view file_name);

}  // namespace vx
