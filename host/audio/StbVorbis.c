/* The Ogg Vorbis decoder: stb_vorbis from Debian's libstb-dev, built here from its single file so
   that the same code serves the desktop and the web build. */
#include <stb/stb_vorbis.h>
