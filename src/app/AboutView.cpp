#include "AboutView.h"

#include "AppVersion.h"

AboutView::AboutView(QObject *parent)
    : ViewModel(parent)
{
}

QString AboutView::versionLine()
{
    return tr("Version %1 (%2)").arg(appShortVersion(), appBuildNumber());
}
