#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include <memory>

class ReadProgress;
#include <string_view>
#include <unordered_map>

// A reader of UTF-8 XML for large interchange files, several times faster than the general stream
// reader. It takes only documents it can vouch for: `wellFormed` refuses anything it does not check to
// the letter (other encodings, namespace prefixes, a document type declaration, entities beyond the
// five built-in ones, any fault), and the caller then reads the text with the general reader, which
// reads those forms or names the fault. On a document it takes it gives the same names, texts and
// attributes as the general reader with namespace processing.
class MSPXmlScanner
{
public:
    explicit MSPXmlScanner(const QByteArray &text);

    // Checks the whole text; the scanner then stands before the root element.
    bool wellFormed();

    // As the general reader's calls of the same names, on a text `wellFormed` took.
    bool readNextStartElement();
    void skipCurrentElement();
    // The element's own text; child elements and their text are skipped. Stands after its end tag.
    QString readElementText();
    std::string_view name() const { return m_name; }
    // The value of the start tag's attribute `name`; false when it has none. "xmlns" gives the default
    // namespace the tag declares.
    bool attribute(std::string_view name, QString *value) const;

    // A scanner that reads the current element again, from its start tag, sharing this one's texts.
    MSPXmlScanner again() const;

    // Told the share of the text passed every so often; once it says stop, the scanner stands at the
    // end, so that every loop over it ends at once.
    void setProgress(ReadProgress *progress)
    {
        m_progress = progress;
        m_nextReport = m_p;
    }

private:
    enum class Token { StartTag, EndTag, Text, CData, Skipped, End, Fault };
    struct Attribute
    {
        std::string_view name;
        std::string_view raw;
    };

    MSPXmlScanner(const char *begin, const char *end, std::shared_ptr<std::unordered_map<std::string_view, QString>> texts);
    Token next();
    Token startTag();
    bool declaration();
    QString text(std::string_view raw, bool attribute);

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    // The start tag last read.
    const char *m_tagStart = nullptr;
    std::string_view m_name;
    QVarLengthArray<Attribute, 4> m_attributes;
    bool m_pendingEnd = false;
    std::string_view m_span; // a text or CDATA token's raw bytes
    // Short texts repeat across a plan (dates, durations, flags): each is kept once.
    std::shared_ptr<std::unordered_map<std::string_view, QString>> m_texts;
    ReadProgress *m_progress = nullptr;
    const char *m_nextReport = nullptr;
};
