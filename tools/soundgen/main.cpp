// soundgen: writes one of the game's audio clips as a WAV file.
//   soundgen NAME OUTPUT.wav    synthesize clip NAME
//   soundgen --list             print the clip names
#include <cstdio>
#include <string>
#include <string_view>

#include "Sounds.h"
#include "Wav.h"

int main(int argc, char** argv) {
  using namespace Skarvik::SoundGen;
  if (argc == 2 && std::string_view(argv[1]) == "--list") {
    for (const SoundRecipe& recipe : SoundRecipes()) {
      std::printf("%.*s\n", static_cast<int>(recipe.name.size()), recipe.name.data());
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: soundgen NAME OUTPUT.wav | soundgen --list\n");
    return 2;
  }
  const std::optional<Clip> clip = MakeSound(argv[1]);
  if (!clip) {
    std::fprintf(stderr, "soundgen: no clip named '%s' (see --list)\n", argv[1]);
    return 2;
  }
  if (!WriteWav(argv[2], *clip)) {
    std::fprintf(stderr, "soundgen: cannot write '%s'\n", argv[2]);
    return 1;
  }
  return 0;
}
