#pragma once

#include "KeyedListModel.h"

#include <QColor>
#include <QString>

// The board's chain row: one pill per slot of the live chain, in chain
// order, with everything a pill shows already decided (the board fills it).
class ChainPillList : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Pill
    {
        int position = 0; // in the chain; the pill's identity
        QString label; // "Noisegate", "Comp", … (the position's category)
        bool on = false; // drawn as on (the gate is off while disabled in settings)
        bool selected = false; // its card is the expanded one
        QColor dotColor;
        QColor fillColor;
        QColor borderColor; // transparent unless selected
        QColor textColor;
        bool last = false; // no chevron after it

        friend bool operator==(const Pill &, const Pill &) = default;
    };

    enum Role {
        LabelRole = Qt::UserRole + 1,
        OnRole,
        SelectedRole,
        DotColorRole,
        FillColorRole,
        BorderColorRole,
        TextColorRole,
        LastRole,
    };
    Q_ENUM(Role)

    using KeyedListModel::KeyedListModel;

    const QList<Pill> &pills() const { return m_pills; }
    void setPills(const QList<Pill> &pills);
    int count() const { return int(m_pills.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Pill> m_pills;
};
