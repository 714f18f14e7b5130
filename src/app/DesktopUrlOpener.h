#pragma once

#include "UrlOpener.h"

// The desktop's own opener (QDesktopServices).
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};
