/*
 * Plain data objects for the custom-field parts of the XML tree, with no logic beyond each class's
 * bindings(). MSPMapping asks an object for its bindings, fills the matching members while
 * reading, and on writing puts out only bindings that report a value. Single values are optionals,
 * so an absent element stays distinct from one holding zero or empty text. Nested elements hang on
 * shared pointers, null until something sets them, or on lists that start empty.
 */
#pragma once

#include "MSPElement.h"

// Custom-field definitions and values. They are read with the rest of a file so that it is parsed whole;
// the only field the conversions use is the resource number that carries a work resource's productivity
// (MSPProject::productivityDefinition), and it is the only one an export writes.

class MSPListValue : public MSPElement
{
public:
    std::optional<qint64> pID;
    std::optional<QString> pValue;
    std::optional<QString> pDescription;
    std::optional<QString> pPhonetic;

    // MSPMapping knows the members only through this table. A child element whose name has no
    // entry is skipped, so a new member is neither read nor written until it is bound.
    const MSPBindings &bindings() const override;
};

class MSPValueLists : public MSPElement
{
public:
    QList<std::shared_ptr<MSPListValue>> pValueList;

    const MSPBindings &bindings() const override;
};

// One class serves as holder and as entry, so the same members exist at both levels. The
// self-nesting compiles because a shared_ptr may name a class that is still incomplete.
class MSPExtendedAttributes : public MSPElement
{
public:
    std::optional<QString> pFieldID;
    std::optional<QString> pFieldName;
    std::optional<qint64> pCFType;
    std::optional<QString> pGuid;
    std::optional<qint64> pElemType;
    std::optional<qint64> pMaxMultiValues;
    std::optional<qint64> pUserDef;
    std::optional<QString> pAlias;
    std::optional<QString> pSecondaryPID;
    std::optional<qint64> pAutoRollDown;
    std::optional<QString> pDefaultGuid;
    std::optional<QString> pLtuid;
    std::optional<QString> pPhoneticAlias;
    std::optional<qint64> pRollupType;
    std::optional<qint64> pCalculationType;
    std::optional<QString> pFormula;
    std::optional<qint64> pRestrictValues;
    std::optional<qint64> pValuelistSortOrder;
    std::optional<qint64> pAppendNewValues;
    std::optional<QString> pDefault;
    // A single container object, unlike the member of the same name in MSPValueLists, which is the
    // list itself one level further down.
    std::shared_ptr<MSPValueLists> pValueList;
    // The definitions the element holds, one "ExtendedAttribute" each, of the same fields as above.
    QList<std::shared_ptr<MSPExtendedAttributes>> pExtendedAttribute;

    const MSPBindings &bindings() const override;
};

class MSPValue : public MSPElement
{
public:
    std::optional<qint64> pValueID;
    std::optional<QString> pFieldGUID;
    std::optional<qint64> pType;
    std::optional<qint64> pParentValueID;
    std::optional<QString> pValue;
    std::optional<QString> pDescription;

    const MSPBindings &bindings() const override;
};

class MSPValues : public MSPElement
{
public:
    // Objects here, whereas MSPValue::pValue is the text inside one of them.
    QList<std::shared_ptr<MSPValue>> pValue;

    const MSPBindings &bindings() const override;
};

class MSPMask : public MSPElement
{
public:
    std::optional<qint64> pLevel;
    std::optional<qint64> pType;
    std::optional<qint64> pLength;
    std::optional<QString> pSeparator;

    const MSPBindings &bindings() const override;
};

class MSPMasks : public MSPElement
{
public:
    QList<std::shared_ptr<MSPMask>> pMask;

    const MSPBindings &bindings() const override;
};

class MSPOutlineCodes : public MSPElement
{
public:
    std::optional<QString> pGuid;
    std::optional<QString> pFieldID;
    std::optional<QString> pFieldName;
    std::optional<QString> pAlias;
    std::optional<QString> pPhoneticAlias;
    // Null and an object with an empty list are different states, so test the pointer before
    // walking the values. The same goes for pMasks.
    std::shared_ptr<MSPValues> pValues;
    std::optional<qint64> pEnterprise;
    std::optional<qint64> pEnterpriseOutlineCodeAlias;
    std::optional<qint64> pResourceSubstitutionEnabled;
    std::optional<qint64> pLeafOnly;
    std::optional<qint64> pAllLevelsRequired;
    std::optional<qint64> pOnlyTableValuesAllowed;
    std::shared_ptr<MSPMasks> pMasks;

    const MSPBindings &bindings() const override;
};

class MSPExtendedAttribute : public MSPElement
{
public:
    std::optional<qint64> pUID;
    std::optional<QString> pFieldID;
    std::optional<QString> pValue;
    std::optional<qint64> pValueID;
    std::optional<qint64> pDurationFormat;

    const MSPBindings &bindings() const override;
};

class MSPExtendedAttribute2 : public MSPElement
{
public:
    std::optional<QString> pFieldID;
    // Kept as text, while MSPExtendedAttribute holds its pValueID as an integer, so code cannot
    // treat the two classes alike.
    std::optional<QString> pValueID;
    std::optional<QString> pValueGUID;
    std::optional<qint64> pDurationFormat;

    const MSPBindings &bindings() const override;
};

class MSPOutlineCode : public MSPElement
{
public:
    std::optional<QString> pFieldID;
    std::optional<qint64> pValueID;
    std::optional<QString> pValueGUID;

    const MSPBindings &bindings() const override;
};

class MSPOutlineCode2 : public MSPElement
{
public:
    std::optional<qint64> pUID;
    std::optional<QString> pFieldID;
    std::optional<qint64> pValueGUID;

    const MSPBindings &bindings() const override;
};
