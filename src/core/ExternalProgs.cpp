/*
 * Keeps the user's external editors as an owned list, loads and saves them as numbered INI
 * sections, and turns each editor's argument template into arguments for one picture. The sections
 * are named "External Editor 0", "External Editor 1" and so on. A list index is also the editor's
 * section number and, after loading, its icon index. RunExternalProgram expands the template for
 * each picture and hands the program and its arguments to the launcher.
 */
#include "core/ExternalProgs.h"

#include "core/Helpers.h"
#include "platform/registry/IniFile.h"
#include "platform/shell/ProgramLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

const QString kSectionPrefix = QStringLiteral("External Editor ");

QString sectionName(int index)
{
    return kSectionPrefix + QString::number(index);
}

} // namespace

int TExternalProg::IndexInList() const
{
    // Found by address on each call rather than stored, so the result follows the entry's current
    // position.
    for (int i = 0; i < m_owner->ProgCount(); ++i) {
        if (m_owner->ProgAt(i) == this) {
            return i;
        }
    }
    return -1;
}

void TExternalProgs::LoadProgs(const QString &fileName)
{
    ClearProgs();
    vimbrel::registry::IniFile file;
    if (!file.load(fileName)) {
        return;
    }
    // Sections are read from 0 up to the first missing number; a gap ends the list, and any later
    // sections are ignored.
    for (int n = 0; file.sectionExists(sectionName(n)); ++n) {
        const QString section = sectionName(n);
        TExternalProg *prog = AddProg(file.readString(section, u"Name"));
        prog->SetPath(file.readString(section, u"Path"));
        prog->SetParameters(file.readString(section, u"Parameters"));
        // The icon index follows load order.
        prog->SetIconIndex(n);
    }
}

bool TExternalProgs::SaveProgs(const QString &fileName) const
{
    vimbrel::registry::IniFile file;
    // Sections the program does not own stay as they were.
    file.load(fileName);
    // Set again so the save targets fileName even when the load above failed.
    file.setFileName(fileName);
    // Creates the configuration folder on the first save.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    for (int n = 0; n < ProgCount(); ++n) {
        const QString section = sectionName(n);
        file.writeString(section, u"Name", m_progs[n]->Name());
        file.writeString(section, u"Path", m_progs[n]->Path());
        file.writeString(section, u"Parameters", m_progs[n]->Parameters());
    }
    // Erases the leftover numbered sections: with 5 stored and 3 now, sections 3 and 4 are
    // removed.
    for (int m = ProgCount(); file.sectionExists(sectionName(m)); ++m) {
        file.eraseSection(sectionName(m));
    }
    return file.save();
}

TExternalProg *TExternalProgs::AddProg(const QString &name)
{
    auto prog = std::make_unique<TExternalProg>(this);
    prog->SetName(name);
    // LoadProgs overwrites this default with the stored parameters.
    prog->SetParameters(QStringLiteral(":FullName:"));
    m_progs.push_back(std::move(prog));
    return m_progs.back().get();
}

void TExternalProgs::ClearProgs()
{
    m_progs.clear();
}

TExternalProg *TExternalProgs::ProgAt(int index) const
{
    if (index < 0 || index >= ProgCount()) {
        return nullptr;
    }
    return m_progs[static_cast<std::size_t>(index)].get();
}

QString ExternalProgsFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Kestrane/Vimbrel/eprogs.dat");
}

QStringList ExternalProgramArguments(const QString &parameters, const QString &fullName)
{
    static const QRegularExpression placeholder(
        QStringLiteral(":(FullName|FilePath|FileWithExt|FileWithoutExt|FileExt):"),
        QRegularExpression::CaseInsensitiveOption);
    const QFileInfo info(fullName);
    const QString fileName = info.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    auto valueOf = [&](const QString &name) -> QString {
        const QString key = name.toLower();
        if (key == u"fullname") {
            return fullName;
        }
        if (key == u"filepath") {
            // Up to and including the last '/'; a name without '/' gives an empty path.
            return fullName.left(fullName.lastIndexOf(QLatin1Char('/')) + 1);
        }
        if (key == u"filewithext") {
            return fileName;
        }
        if (key == u"filewithoutext") {
            // Only the last dot counts: "a.tar.jpg" gives "a.tar", and a name with no dot is kept
            // whole.
            return dot < 0 ? fileName : fileName.left(dot);
        }
        return GetUpperExt(fileName);
    };

    QStringList arguments = QProcess::splitCommand(parameters);
    for (QString &argument : arguments) {
        QString result;
        qsizetype from = 0;
        // The text between matches is copied and each match is replaced, so inserted text is never
        // matched again. For example, "-o:FileWithoutExt:.png" with "/p/x.jpg" gives "-ox.png".
        for (auto it = placeholder.globalMatch(argument); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            result += QStringView(argument).mid(from, match.capturedStart() - from);
            result += valueOf(match.captured(1));
            from = match.capturedEnd();
        }
        result += QStringView(argument).mid(from);
        argument = result;
    }
    return arguments;
}

QStringList RunExternalProgram(
    const TExternalProg &prog, const QStringList &fullNames, vimbrel::shell::ProgramLauncher &launcher)
{
    QStringList failed;
    for (const QString &fullName : fullNames) {
        // A failed start does not stop the others; each picture gets its own start.
        if (!launcher.startProgram(prog.Path(), ExternalProgramArguments(prog.Parameters(), fullName))) {
            failed.append(fullName);
        }
    }
    return failed;
}
