// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonesHeader.h"

#include "KeyNavigation.h"
#include "TonesStore.h"
#include "ViewEnvironment.h"

TonesHeader::TonesHeader(QObject *parent)
    : ViewModel(parent)
{
}

TonesStore &TonesHeader::store() const
{
    return environment()->tonesStore();
}

QStringList TonesHeader::sources() const
{
    // sourceIndex gives the source's enum value and pickSource reads an index as a position in
    // allCases, so the enum's values and this order have to agree.
    QStringList names;
    for (const ToneSource source : ToneSource::allCases())
        names.append(source.rawValue());
    return names;
}

int TonesHeader::sourceIndex() const
{
    return int(ToneSource::Value(store().source()));
}

QString TonesHeader::searchText() const
{
    return store().searchText();
}

void TonesHeader::setSearchText(const QString &text)
{
    store().search(text);
}

QString TonesHeader::placeholder() const
{
    switch (ToneSource::Value(store().source())) {
    case ToneSource::Browse:
        return tr("Search tones");
    case ToneSource::Favorites:
        return tr("Filter favorites");
    case ToneSource::MyTones:
        return tr("Filter tones");
    case ToneSource::Recent:
        return tr("Filter recent");
    }
    // Reached only for a value outside the four cases above.
    return {};
}

QColor TonesHeader::capsuleColor() const
{
    const Theme &theme = environment()->theme();
    // A faint white on a dark theme, a faint tint of the primary colour on a light one.
    return theme.isDark() ? Theme::faded(Qt::white, 0.1) : Theme::faded(theme.primary(), 0.08);
}

void TonesHeader::pickSource(int index)
{
    const auto all = ToneSource::allCases();
    // An index outside the picker, -1 for example, picks nothing.
    if (index < 0 || index >= int(all.size()))
        return;
    store().showSource(all.at(index));
}

void TonesHeader::clearSearch()
{
    // Clearing goes through the same store search call as typing, with empty text.
    setSearchText(QString());
}

bool TonesHeader::handleSourceKey(int key)
{
    const KeyNavigation::Move move = KeyNavigation::rowMove(key);
    // A key that is no row move is not used, so it returns false and the key can go elsewhere.
    if (move == KeyNavigation::Move::None)
        return false;
    // Every segment is enabled, so a step can land on any source.
    const QList<bool> segments(sources().size(), true);
    pickSource(KeyNavigation::step(segments, sourceIndex(), move));
    return true;
}

void TonesHeader::appear()
{
    // Connects to the store and theme, then emits each signal once so bindings made before this
    // pick up the current values.
    connect(&store(), &TonesStore::sourceChanged, this, &TonesHeader::sourceIndexChanged);
    connect(&store(), &TonesStore::searchTextChanged, this, &TonesHeader::searchTextChanged);
    connect(&environment()->theme(), &Theme::changed, this, &TonesHeader::styleChanged);
    emit sourceIndexChanged();
    emit searchTextChanged();
    emit styleChanged();
}
