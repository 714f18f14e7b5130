// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CloudLogging.h"

// Defines the categories declared in CloudLogging.h; the quoted names are what logging rules
// match.
Q_LOGGING_CATEGORY(lcCloud, "ampwright.cloud")
Q_LOGGING_CATEGORY(lcCloudAuthClient, "ampwright.cloud.AuthClient")
Q_LOGGING_CATEGORY(lcCloudKeychain, "ampwright.cloud.KeychainCredentialStore")
Q_LOGGING_CATEGORY(lcCloudRequestLog, "ampwright.cloud.APILogStore")
