// What the message pump asks of the sequencer. With no audio output a song
// keeps time on the millisecond clock, and nothing but the pump looks at the
// clock: it polls for the song's end, which then posts its notification.
#pragma once

namespace platform::mci::detail {

// Looks whether the playing song has reached its end on the clock (and puts
// a song whose output has gone on the clock). Cheap while no song plays.
void PollSong();
// True while a song plays on the clock alone: a wait must wake for its end.
bool SongOnClock();

}  // namespace platform::mci::detail
