// Included last by every source file of the program: the program reaches the machine only
// through the platform headers, so the host's own services are made unusable here, and the
// compiler's message says what the program uses instead.
#pragma once

// Any use of the name, called or not, qualified or not, stops the compilation with the text.
#define VX_SEAM_FORBIDS(text) _Pragma(#text) forbidden_in_the_program

#define fopen VX_SEAM_FORBIDS(GCC error "fopen: the program opens its data files with platform::FileOpenReadOnly")
#define fclose VX_SEAM_FORBIDS(GCC error "fclose: the program closes its files with platform::FileClose")
#define fread VX_SEAM_FORBIDS(GCC error "fread: the program reads its files with platform::FileRead")
#define fwrite VX_SEAM_FORBIDS(GCC error "fwrite: the program writes nothing; text goes to platform::ConsoleWrite")
#define printf VX_SEAM_FORBIDS(GCC error "printf: the program writes text with platform::ConsoleWrite")
#define fprintf VX_SEAM_FORBIDS(GCC error "fprintf: text goes to platform::ConsoleWrite, or platform::ReportToHost")
#define puts VX_SEAM_FORBIDS(GCC error "puts: the program writes lines with platform::ConsoleWriteLine")
#define getenv VX_SEAM_FORBIDS(GCC error "getenv: the program reads its environment with platform::GetEnvironment")
#define system VX_SEAM_FORBIDS(GCC error "system: the program starts no other program")
#define exit VX_SEAM_FORBIDS(GCC error "exit: the program ends with platform::Exit or platform::RunTimeError")
#define abort VX_SEAM_FORBIDS(GCC error "abort: the program stops with platform::RunTimeError")
#define time VX_SEAM_FORBIDS(GCC error "time: the program's only clocks are the retrace and the timer interrupt")
#define clock VX_SEAM_FORBIDS(GCC error "clock: the program's only clocks are the retrace and the timer interrupt")
#define gettimeofday VX_SEAM_FORBIDS(GCC error "gettimeofday: the program's only clocks are the retrace and the timer")
#define usleep VX_SEAM_FORBIDS(GCC error "usleep: the program waits for the retrace (WaitVerticalRetrace)")
#define sleep_for VX_SEAM_FORBIDS(GCC error "sleep_for: the program waits for the retrace (WaitVerticalRetrace)")
#define SDL_Init VX_SEAM_FORBIDS(GCC error "SDL_Init: the window is the host's; the program draws via platform/video.h")
