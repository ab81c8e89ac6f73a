// The web: the browser's video element plays the movie over the canvas, full screen on black,
// unscaled, without controls, and calls back when it ends or fails.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "host/movie/Movie.h"

// clang-format off
EM_JS(int, vantor_movie_play, (const char* path, int id), {
  if (typeof document === 'undefined') return 0;
  var name = UTF8ToString(path);
  var old = document.getElementById('vantor-movie');
  if (old) old.remove();
  var video = document.createElement('video');
  video.id = 'vantor-movie';
  video.controls = false;
  // Silent, so the browser lets it start without a touch first (the intro has no sound).
  video.muted = true;
  video.playsInline = true;
  video.setAttribute('playsinline', 'playsinline');
  video.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;background:#000;' +
                        'object-fit:none;z-index:10;';
  var done = false;
  var end = function(ok) {
    if (done) return;
    done = true;
    video.remove();
    Module['_VantorMovieEnded'](id, ok ? 1 : 0);
  };
  video.addEventListener('ended', function() { end(true); });
  video.addEventListener('error', function() { end(false); });
  // The content lives in the page's file system; the video element reads it as a blob.
  var source = name;
  try {
    var data = FS.readFile(name);
    source = URL.createObjectURL(new Blob([data], {type: 'video/webm'}));
  } catch (e) {}
  video.src = source;
  document.body.appendChild(video);
  var started = video.play();
  if (started && started.catch) started.catch(function() { end(false); });
  return 1;
});

EM_JS(void, vantor_movie_stop, (int id), {
  if (typeof document === 'undefined') return;
  var video = document.getElementById('vantor-movie');
  if (video) video.remove();
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void VantorMovieEnded(int id, int played) {
  if (Host::World::HasCurrent()) Host::MovieService::Of(Host::World::Current()).BrowserEnded(id, played != 0);
}

namespace Host {
bool BrowserPlayMovie(const std::string& path, int id) { return vantor_movie_play(path.c_str(), id) != 0; }
void BrowserStopMovie(int id) { vantor_movie_stop(id); }
}  // namespace Host
#endif
