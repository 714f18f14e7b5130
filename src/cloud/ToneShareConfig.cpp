// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneShareConfig.h"

#include "CloudLogging.h"
#include "LoopbackHost.h"
#include "ProcessEnvironment.h"

#ifndef AMPWRIGHT_USER_API_BASE
#error "AMPWRIGHT_USER_API_BASE comes from the build configuration"
#endif

namespace ToneShareConfig {

namespace {

// An empty environment entry counts as unset, so setting AMPWRIGHT_OAUTH_SCOPE= to nothing still
// yields the compiled-in scope rather than an empty one.
QString value(const QHash<QString, QString> &environment, const char *name, const char *builtIn)
{
    const auto it = environment.constFind(QLatin1String(name));
    if (it != environment.cend() && !it->isEmpty())
        return *it;
    return QString::fromUtf8(builtIn);
}

QUrl baseUrl(const QHash<QString, QString> &environment, const char *name, const char *builtIn)
{
    const auto it = environment.constFind(QLatin1String(name));
    if (it != environment.cend() && !it->isEmpty()) {
        const QUrl url(*it, QUrl::StrictMode);
        if (isPermittedServiceUrl(url))
            return url;
        // The warning names the variable but not its rejected value.
        qCWarning(lcCloud) << "Ignoring" << name
                           << "override: only https, or http to a loopback host, is allowed";
    }
    // The compiled-in default is not passed through isPermittedServiceUrl(); only overrides are
    // checked.
    return QUrl(QString::fromUtf8(builtIn), QUrl::StrictMode);
}

} // namespace

ToneShareEndpoints endpoints(const QHash<QString, QString> &environment)
{
    return { baseUrl(environment, "AMPWRIGHT_USER_API_BASE", AMPWRIGHT_USER_API_BASE),
        baseUrl(environment, "AMPWRIGHT_CONTENT_API_BASE", AMPWRIGHT_CONTENT_API_BASE) };
}

// Delegates with the process environment, so tests can call the other overload with their own
// hash.
ToneShareEndpoints endpoints()
{
    return endpoints(processEnvironment());
}

OAuthConfig oauthConfig(const QHash<QString, QString> &environment)
{
    return { value(environment, "AMPWRIGHT_OAUTH_CLIENT_ID", AMPWRIGHT_OAUTH_CLIENT_ID),
        value(environment, "AMPWRIGHT_OAUTH_REDIRECT_URI", AMPWRIGHT_OAUTH_REDIRECT_URI),
        value(environment, "AMPWRIGHT_OAUTH_SCOPE", AMPWRIGHT_OAUTH_SCOPE) };
}

OAuthConfig oauthConfig()
{
    return oauthConfig(processEnvironment());
}

bool isPermittedServiceUrl(const QUrl &url)
{
    // An invalid URL or one without a host fails first, so "https:relative" is refused even though
    // its scheme is https.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    // Plain http is allowed only when LoopbackHost::matches() accepts the host. Any other scheme,
    // such as ftp, is refused.
    return scheme == u"http" && LoopbackHost::matches(url.host());
}

} // namespace ToneShareConfig
