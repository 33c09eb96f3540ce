// frconv screen and frconv render: pictures to WonderSwan tiles, maps and palettes, and back.
#pragma once

namespace fr::tools {

// The commands as FrconvMain runs them, argv[0] being the command's name; the exit status.
int RunScreen(int argc, char** argv);
int RunRender(int argc, char** argv);

// Their part of `frconv --help`, in English and in Japanese.
extern const char SCREEN_HELP[];
extern const char SCREEN_HELP_JA[];

}  // namespace fr::tools
