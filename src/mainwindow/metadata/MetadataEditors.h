#pragma once

#include "platform/imaging/Imaging.h"
#include "platform/imaging/Metadata.h"

#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QCheckBox;
class QToolButton;
class QWidget;

namespace vimbrel::controls {
class TVXPropertyEditor;
}

namespace vimbrel::metadata {

// The EXIF and IPTC editors of the one selected JPEG or TIFF picture: their rows, filling them from the file, the
// changes the user makes, and writing only the changed values back into the file. Owns the two pages' contents
// (tool bar with save button and "Auto save", the grid). Main thread.
class TMetadataEditors : public QObject {
    Q_OBJECT
public:
    // Builds the tool bars and grids inside the two page widgets (which keep their own layouts).
    TMetadataEditors(
        QWidget *exifPage, QWidget *iptcPage, bool autoSaveExif, bool autoSaveIptc, QObject *parent = nullptr);
    ~TMetadataEditors() override;

    // Reads the file's EXIF and IPTC blocks into the editors (IPTC only for a JPEG or a TIFF, the formats that can
    // be written); an empty name empties them. Every mark and pending change is dropped.
    void FillMetadataEditors(const QString &fileName);
    // The same for a file whose format is known already.
    void FillMetadataEditors(const QString &fileName, vimbrel::imaging::Format format);
    // Before the selection moves: pending changes are saved at once with "Auto save", else after Yes to the
    // question ("Vimbrel" message box); they are dropped in every other case.
    void SavePendingChanges();

    // Write the pending changes of one editor into MetadataFileName; nothing without a change.
    void aSaveEXIFExecute();
    void aSaveIPTCExecute();

    QString MetadataFileName() const { return m_fileName; }
    vimbrel::imaging::Format MetadataFileFormat() const { return m_format; }
    bool MetadataEditable() const { return m_editable; }
    bool ExifChanged() const { return m_exifChanged; }
    bool IptcChanged() const { return m_iptcChanged; }

    vimbrel::controls::TVXPropertyEditor *EXIFEditor() const { return m_exifEditor; }
    vimbrel::controls::TVXPropertyEditor *IPTCEditor() const { return m_iptcEditor; }
    QToolButton *SaveExifButton() const { return m_btnSaveEXIF; }
    QToolButton *SaveIptcButton() const { return m_btnSaveIPTC; }
    QCheckBox *AutoSaveExifBox() const { return m_cbAutoSaveEXIF; }
    QCheckBox *AutoSaveIptcBox() const { return m_cbAutoSaveIPTC; }
    QAction *SaveExifAction() const { return m_aSaveEXIF; }
    QAction *SaveIptcAction() const { return m_aSaveIPTC; }

    // Group captions, row names, list entries and the boxes' captions from the current language.
    void ApplyLanguage();

signals:
    // An "Auto save" box was clicked; the setting follows.
    void AutoSaveExifChanged(bool value);
    void AutoSaveIptcChanged(bool value);
    // A file was written with new metadata.
    void FileWritten(const QString &fileName);
    // A message for the user (a file that could not be written, and why).
    void ErrorOccurred(const QString &message);

private:
    void BuildPage(QWidget *page, bool exif);
    void BuildExifRows();
    void BuildIptcRows();
    void FillExif(const vimbrel::imaging::Metadata &data);
    void FillIptc(const vimbrel::imaging::Metadata &data);
    bool SaveExif();
    bool SaveIptc();
    // Reads the file again, lets `changes` set the changed values (giving an error text or none) and writes it.
    bool Save(QString (TMetadataEditors::*changes)(vimbrel::imaging::Metadata &data) const);
    QString ExifChanges(vimbrel::imaging::Metadata &data) const;
    QString IptcChanges(vimbrel::imaging::Metadata &data) const;
    bool Write(vimbrel::imaging::Metadata &data, const QString &error);

    QString m_fileName;
    vimbrel::imaging::Format m_format = vimbrel::imaging::Format::Unknown;
    bool m_editable = false;
    bool m_exifChanged = false;
    bool m_iptcChanged = false;
    QWidget *m_dialogParent;

    vimbrel::controls::TVXPropertyEditor *m_exifEditor = nullptr;
    vimbrel::controls::TVXPropertyEditor *m_iptcEditor = nullptr;
    QToolButton *m_btnSaveEXIF = nullptr;
    QToolButton *m_btnSaveIPTC = nullptr;
    QCheckBox *m_cbAutoSaveEXIF = nullptr;
    QCheckBox *m_cbAutoSaveIPTC = nullptr;
    QAction *m_aSaveEXIF = nullptr;
    QAction *m_aSaveIPTC = nullptr;
};

} // namespace vimbrel::metadata
