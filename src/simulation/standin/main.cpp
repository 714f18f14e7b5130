// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The stand-in of the amp maker's user and content services, for the demo
// and for trying the application by hand.  Prints the environment that
// points the application at it and serves until interrupted.
#include "SystemClock.h"
#include "ToneShareStandIn.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SystemClock clock;
    ToneShareStandIn standIn(clock);
    if (!standIn.start()) {
        QTextStream(stderr) << "ampwright-standin: could not listen on 127.0.0.1\n";
        return 1;
    }
    const ToneShareStandIn::Account account = standIn.account();
    QTextStream out(stdout);
    out << "AMPWRIGHT_USER_API_BASE=" << standIn.userBaseUrl().toString() << '\n'
        << "AMPWRIGHT_CONTENT_API_BASE=" << standIn.contentBaseUrl().toString() << '\n'
        << "# sign in as " << account.email << " with the password \"" << account.password << "\"\n";
    out.flush();
    return app.exec();
}
