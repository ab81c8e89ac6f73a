#include "ui/VideoPlayer.h"

#include <memory>

#include "host/movie/Movie.h"
#include "host/scene/World.h"

namespace VantorEngine {

void VideoPlayer::OnFirstFrame() { StartRoutine(Play()); }

Host::Routine VideoPlayer::Play() {
  Host::MovieService& movies = Host::MovieService::Of(Host::World::Current());
  mPlaying = true;
  mPlayed = false;
  // The movie's end is waited for; a movie that cannot play has ended (and been logged) already.
  // The flag is shared: the service may outlive this routine (stopped with its object).
  auto ended = std::make_shared<bool>(false);
  Host::Ref<VideoPlayer> self(this);
  movies.Play(videoName, [self, ended](bool played) {
    *ended = true;
    if (VideoPlayer* p = self.Get()) p->mPlayed = played;
  });
  while (!*ended) co_await Host::NextFrame();
  co_await Host::NextFrame();
  mPlaying = false;
}

void VideoPlayer::OnGui() {
  if (mPlaying) Host::MovieService::Of(Host::World::Current()).DrawFullScreen();
}

void VideoPlayer::OnDisabled() {
  // Its routine stops with it; the movie does too, so nothing is left playing for nobody.
  if (mPlaying) {
    mPlaying = false;
    Host::MovieService& movies = Host::MovieService::Of(Host::World::Current());
    movies.Stop();
  }
}

}  // namespace VantorEngine
