/*
 * Ties the element names of custom field definitions, outline codes, lookup values and masks to
 * the members that hold their contents. Each class answers bindings() with its own table of name
 * and member pointer pairs; no element is read or written here. The tables name members rather
 * than objects, so one table serves every instance of its class, and code holding a table still
 * needs an object to reach a value. An element name has meaning only within its class: "Value"
 * stands in five of these tables, for different members.
 */
#include "MSPCustomFieldElements.h"

using mspbind::field;

// The table does not depend on the object's contents: two MSPListValue objects, one filled and one
// empty, give the same reference.
const MSPBindings &MSPListValue::bindings() const
{
    // Built on the first call and kept until the program ends, which is what makes returning a
    // reference sound; a plain local would leave the caller with a dangling one. C++ makes
    // concurrent first calls wait for a single initialization.
    static const MSPBindings table{
        field(QStringLiteral("ID"), &MSPListValue::pID),
        field(QStringLiteral("Value"), &MSPListValue::pValue),
        field(QStringLiteral("Description"), &MSPListValue::pDescription),
        field(QStringLiteral("Phonetic"), &MSPListValue::pPhonetic),
    };
    return table;
}

const MSPBindings &MSPValueLists::bindings() const
{
    // The one entry here whose member is not named after its element: "Value" goes to pValueList.
    // Deriving one name from the other would miss it, so both are spelled out.
    static const MSPBindings table{
        field(QStringLiteral("Value"), &MSPValueLists::pValueList),
    };
    return table;
}

const MSPBindings &MSPExtendedAttributes::bindings() const
{
    // Names such as FieldID and Alias stand beside "ExtendedAttribute" itself, so this one class
    // binds both the properties of a definition and the element of that name. XML names are
    // case-sensitive, and the spelling is uneven: "ValuelistSortOrder" has a small l where
    // "ValueList" has a capital.
    static const MSPBindings table{
        field(QStringLiteral("FieldID"), &MSPExtendedAttributes::pFieldID),
        field(QStringLiteral("FieldName"), &MSPExtendedAttributes::pFieldName),
        field(QStringLiteral("CFType"), &MSPExtendedAttributes::pCFType),
        field(QStringLiteral("Guid"), &MSPExtendedAttributes::pGuid),
        field(QStringLiteral("ElemType"), &MSPExtendedAttributes::pElemType),
        field(QStringLiteral("MaxMultiValues"), &MSPExtendedAttributes::pMaxMultiValues),
        field(QStringLiteral("UserDef"), &MSPExtendedAttributes::pUserDef),
        field(QStringLiteral("Alias"), &MSPExtendedAttributes::pAlias),
        field(QStringLiteral("SecondaryPID"), &MSPExtendedAttributes::pSecondaryPID),
        field(QStringLiteral("AutoRollDown"), &MSPExtendedAttributes::pAutoRollDown),
        field(QStringLiteral("DefaultGuid"), &MSPExtendedAttributes::pDefaultGuid),
        field(QStringLiteral("Ltuid"), &MSPExtendedAttributes::pLtuid),
        field(QStringLiteral("PhoneticAlias"), &MSPExtendedAttributes::pPhoneticAlias),
        field(QStringLiteral("RollupType"), &MSPExtendedAttributes::pRollupType),
        field(QStringLiteral("CalculationType"), &MSPExtendedAttributes::pCalculationType),
        field(QStringLiteral("Formula"), &MSPExtendedAttributes::pFormula),
        field(QStringLiteral("RestrictValues"), &MSPExtendedAttributes::pRestrictValues),
        field(QStringLiteral("ValuelistSortOrder"), &MSPExtendedAttributes::pValuelistSortOrder),
        field(QStringLiteral("AppendNewValues"), &MSPExtendedAttributes::pAppendNewValues),
        field(QStringLiteral("Default"), &MSPExtendedAttributes::pDefault),
        field(QStringLiteral("ValueList"), &MSPExtendedAttributes::pValueList),
        field(QStringLiteral("ExtendedAttribute"), &MSPExtendedAttributes::pExtendedAttribute),
    };
    return table;
}

const MSPBindings &MSPValue::bindings() const
{
    // Unlike MSPListValue, which binds "ID", a value here goes by "ValueID" and also binds
    // "ParentValueID", so the two tables cannot stand in for each other.
    static const MSPBindings table{
        field(QStringLiteral("ValueID"), &MSPValue::pValueID),
        field(QStringLiteral("FieldGUID"), &MSPValue::pFieldGUID),
        field(QStringLiteral("Type"), &MSPValue::pType),
        field(QStringLiteral("ParentValueID"), &MSPValue::pParentValueID),
        field(QStringLiteral("Value"), &MSPValue::pValue),
        field(QStringLiteral("Description"), &MSPValue::pDescription),
    };
    return table;
}

const MSPBindings &MSPValues::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("Value"), &MSPValues::pValue),
    };
    return table;
}

const MSPBindings &MSPMask::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("Level"), &MSPMask::pLevel),
        field(QStringLiteral("Type"), &MSPMask::pType),
        field(QStringLiteral("Length"), &MSPMask::pLength),
        field(QStringLiteral("Separator"), &MSPMask::pSeparator),
    };
    return table;
}

const MSPBindings &MSPMasks::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("Mask"), &MSPMasks::pMask),
    };
    return table;
}

const MSPBindings &MSPOutlineCodes::bindings() const
{
    // "Values" and "Masks" are each bound as one member; the names found a level further down,
    // "Value" and "Mask", are bound by MSPValues and MSPMasks.
    static const MSPBindings table{
        field(QStringLiteral("Guid"), &MSPOutlineCodes::pGuid),
        field(QStringLiteral("FieldID"), &MSPOutlineCodes::pFieldID),
        field(QStringLiteral("FieldName"), &MSPOutlineCodes::pFieldName),
        field(QStringLiteral("Alias"), &MSPOutlineCodes::pAlias),
        field(QStringLiteral("PhoneticAlias"), &MSPOutlineCodes::pPhoneticAlias),
        field(QStringLiteral("Values"), &MSPOutlineCodes::pValues),
        field(QStringLiteral("Enterprise"), &MSPOutlineCodes::pEnterprise),
        field(QStringLiteral("EnterpriseOutlineCodeAlias"), &MSPOutlineCodes::pEnterpriseOutlineCodeAlias),
        field(QStringLiteral("ResourceSubstitutionEnabled"), &MSPOutlineCodes::pResourceSubstitutionEnabled),
        field(QStringLiteral("LeafOnly"), &MSPOutlineCodes::pLeafOnly),
        field(QStringLiteral("AllLevelsRequired"), &MSPOutlineCodes::pAllLevelsRequired),
        field(QStringLiteral("OnlyTableValuesAllowed"), &MSPOutlineCodes::pOnlyTableValuesAllowed),
        field(QStringLiteral("Masks"), &MSPOutlineCodes::pMasks),
    };
    return table;
}

const MSPBindings &MSPExtendedAttribute::bindings() const
{
    // Binds "Value" itself as well as "ValueID", where MSPExtendedAttribute2 binds only
    // identifiers of a value.
    static const MSPBindings table{
        field(QStringLiteral("UID"), &MSPExtendedAttribute::pUID),
        field(QStringLiteral("FieldID"), &MSPExtendedAttribute::pFieldID),
        field(QStringLiteral("Value"), &MSPExtendedAttribute::pValue),
        field(QStringLiteral("ValueID"), &MSPExtendedAttribute::pValueID),
        field(QStringLiteral("DurationFormat"), &MSPExtendedAttribute::pDurationFormat),
    };
    return table;
}

const MSPBindings &MSPExtendedAttribute2::bindings() const
{
    // Has "ValueGUID" in place of the "UID" and "Value" of MSPExtendedAttribute; a field added to
    // one class is not picked up by the other.
    static const MSPBindings table{
        field(QStringLiteral("FieldID"), &MSPExtendedAttribute2::pFieldID),
        field(QStringLiteral("ValueID"), &MSPExtendedAttribute2::pValueID),
        field(QStringLiteral("ValueGUID"), &MSPExtendedAttribute2::pValueGUID),
        field(QStringLiteral("DurationFormat"), &MSPExtendedAttribute2::pDurationFormat),
    };
    return table;
}

const MSPBindings &MSPOutlineCode::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("FieldID"), &MSPOutlineCode::pFieldID),
        field(QStringLiteral("ValueID"), &MSPOutlineCode::pValueID),
        field(QStringLiteral("ValueGUID"), &MSPOutlineCode::pValueGUID),
    };
    return table;
}

const MSPBindings &MSPOutlineCode2::bindings() const
{
    // Differs from MSPOutlineCode in one entry: "UID" is bound here and "ValueID" is not.
    static const MSPBindings table{
        field(QStringLiteral("UID"), &MSPOutlineCode2::pUID),
        field(QStringLiteral("FieldID"), &MSPOutlineCode2::pFieldID),
        field(QStringLiteral("ValueGUID"), &MSPOutlineCode2::pValueGUID),
    };
    return table;
}
