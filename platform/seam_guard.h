// Included last by every source file of the program: the program reaches the machine only
// through the platform headers, so the host's own services are made unusable here.
#pragma once

#pragma GCC poison fopen fclose fread fwrite printf fprintf puts getenv system exit abort
#pragma GCC poison time clock gettimeofday usleep sleep_for
#pragma GCC poison SDL_Init
