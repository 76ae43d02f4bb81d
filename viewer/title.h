// The title sequence: the fade to blue, the logo band and the title picture.
#pragma once

namespace vx {

void FadeInBackground();
void RunTitleSequence();

}  // namespace vx
