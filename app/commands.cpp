#include "app/commands.h"

#include "app/commandtable.h"

#include <QCoreApplication>

namespace commands {

void define(CommandTable &t)
{
    using K = QKeySequence;
    // Up and Down are the remote's channel keys; a held one moves the mark
    // and starts the channel when let go (see ChannelKeys).
    t.add(PreviousChannel, QT_TRANSLATE_NOOP("CommandTable", "Previous channel"), {K(Qt::Key_Up)});
    t.add(NextChannel, QT_TRANSLATE_NOOP("CommandTable", "Next channel"), {K(Qt::Key_Down)});
    t.add(PageUp, QT_TRANSLATE_NOOP("CommandTable", "Page up"), {K(Qt::Key_PageUp)});
    t.add(PageDown, QT_TRANSLATE_NOOP("CommandTable", "Page down"), {K(Qt::Key_PageDown)});
    t.add(FirstChannel, QT_TRANSLATE_NOOP("CommandTable", "First channel"), {K(Qt::Key_Home)});
    t.add(LastChannel, QT_TRANSLATE_NOOP("CommandTable", "Last channel in the list"), {K(Qt::Key_End)});
    t.add(PlayNumber, QT_TRANSLATE_NOOP("CommandTable", "Play the number typed"), {K(Qt::Key_Return), K(Qt::Key_Enter)});
    t.add(Back, QT_TRANSLATE_NOOP("CommandTable", "Channel before"),
          {K(Qt::Key_Backspace), K(Qt::Key_Back), K(Qt::Key_LastNumberRedial)});
    t.add(PlayAgain, QT_TRANSLATE_NOOP("CommandTable", "Play"), {});
    t.add(Stop, QT_TRANSLATE_NOOP("CommandTable", "Stop"), {});
    t.add(FullScreen, QT_TRANSLATE_NOOP("CommandTable", "Full screen"), {K(Qt::Key_F)});
    t.add(OnTop, QT_TRANSLATE_NOOP("CommandTable", "Always on top"), {});
    t.add(StripExtras, QT_TRANSLATE_NOOP("CommandTable", "Strip extras"), {});
    t.add(Mute, QT_TRANSLATE_NOOP("CommandTable", "Mute"), {K(Qt::Key_M)});
    t.add(VolumeUp, QT_TRANSLATE_NOOP("CommandTable", "Raise volume"), {K(Qt::Key_Plus), K(Qt::Key_Equal)}, true);
    t.add(VolumeDown, QT_TRANSLATE_NOOP("CommandTable", "Lower volume"), {K(Qt::Key_Minus)}, true);
    t.add(Search, QT_TRANSLATE_NOOP("CommandTable", "Search…"), {K(Qt::CTRL | Qt::Key_F), K(Qt::Key_Slash)});
    t.add(Favourite, QT_TRANSLATE_NOOP("CommandTable", "Favourite"), {});
    t.add(FavouritesOnly, QT_TRANSLATE_NOOP("CommandTable", "Show favourites only"), {});
    // G is the grid, every channel against time; one channel's day is
    // Shift+G and in the grid's menu.
    t.add(Grid, QT_TRANSLATE_NOOP("CommandTable", "Grid guide…"), {K(Qt::Key_G)});
    t.add(Guide, QT_TRANSLATE_NOOP("CommandTable", "Guide…"), {K(Qt::SHIFT | Qt::Key_G)});
    t.add(Info, QT_TRANSLATE_NOOP("CommandTable", "What is on"), {K(Qt::Key_I)});
    // Live television is kept a while behind the picture: Space pauses it,
    // the arrows move through what is kept, L returns to live. A programme
    // from the archive is moved through the same way (Backspace or another
    // channel also leave it).
    t.add(Pause, QT_TRANSLATE_NOOP("CommandTable", "Pause or play"), {K(Qt::Key_Space)});
    t.add(Live, QT_TRANSLATE_NOOP("CommandTable", "Live"), {K(Qt::Key_L)});
    t.add(WatchFromStart, QT_TRANSLATE_NOOP("CommandTable", "Watch from the start"), {});
    t.add(SeekBack, QT_TRANSLATE_NOOP("CommandTable", "Back 10 seconds"), {K(Qt::Key_Left)});
    t.add(SeekForward, QT_TRANSLATE_NOOP("CommandTable", "Forward 10 seconds"), {K(Qt::Key_Right)});
    t.add(SeekBackMinute, QT_TRANSLATE_NOOP("CommandTable", "Back 1 minute"), {K(Qt::SHIFT | Qt::Key_Left)});
    t.add(SeekForwardMinute, QT_TRANSLATE_NOOP("CommandTable", "Forward 1 minute"), {K(Qt::SHIFT | Qt::Key_Right)});
    t.add(Tracks, QT_TRANSLATE_NOOP("CommandTable", "Audio and subtitles…"), {K(Qt::Key_T)});
    t.add(Subtitles, QT_TRANSLATE_NOOP("CommandTable", "Subtitles on or off"), {K(Qt::Key_V)});
    t.add(StreamInfo, QT_TRANSLATE_NOOP("CommandTable", "Stream information"), {K(Qt::Key_O)});
    // R records the channel playing from now on, and stops it again; the
    // recordings and what is scheduled are Shift+R.
    t.add(Record, QT_TRANSLATE_NOOP("CommandTable", "Record or stop recording"), {K(Qt::Key_R)});
    t.add(Recordings, QT_TRANSLATE_NOOP("CommandTable", "Recordings…"), {K(Qt::SHIFT | Qt::Key_R)});
    t.add(AddGuideAddress, QT_TRANSLATE_NOOP("CommandTable", "Add guide address…"), {});
    t.add(AddPlaylistFile, QT_TRANSLATE_NOOP("CommandTable", "Add playlist file…"), {});
    t.add(AddPlaylistAddress, QT_TRANSLATE_NOOP("CommandTable", "Add playlist address…"), {});
    t.add(AddAccount, QT_TRANSLATE_NOOP("CommandTable", "Add account…"), {});
    t.add(Playlists, QT_TRANSLATE_NOOP("CommandTable", "Playlists…"), {});
    t.add(Preferences, QT_TRANSLATE_NOOP("CommandTable", "Preferences…"), {K(Qt::CTRL | Qt::Key_Comma)});
    t.add(Quit, QT_TRANSLATE_NOOP("CommandTable", "Quit"), {});

    t.setReservedKeys({K(Qt::Key_Escape)},
                      QCoreApplication::translate("CommandTable", "it leaves full screen from any window"));
    QList<QKeySequence> digits;
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        digits << K(k);
    t.setReservedKeys(digits, QCoreApplication::translate("CommandTable", "digits type a channel number"));
}

} // namespace commands
