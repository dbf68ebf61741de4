#pragma once

#include <QHostAddress>
#include <QList>

namespace lomtrak::ui {

// Shuts down, at the system's level, every TCP connection of this process to one of
// `addresses` at `port`; gives how many. Qt reads an answer's header from an unbuffered socket
// a byte at a time for as long as bytes arrive, so a server sending a header line without end
// holds its HTTP thread in that loop, where neither an abort nor the end of the thread is ever
// seen. A connection shut down under it ends the loop at once. With `unreadOnly`, only
// connections holding bytes the process has not read: those a reader is stuck behind, not the
// quiet ones of other requests. Linux (/proc); elsewhere none.
int ShutDownConnections(const QList<QHostAddress>& addresses, quint16 port,
                        bool unreadOnly = false);

}  // namespace lomtrak::ui
