/*
 * Holds the resource and assignment data of a project file as a tree of MSPElement subclasses.
 * Simple child elements become std::optional members, nested ones shared pointers, and repeated
 * ones lists of shared pointers. Each class describes its own members through bindings(), so a
 * member and its table entry must be changed together. Assignments refer to tasks and resources by
 * number, not by pointer, and resource UID 0 is set aside for the placeholder. An empty optional
 * or a null pointer means no value, so both need a check before they are read.
 */
#pragma once

#include "MSPCustomFieldElements.h"
#include "MSPElement.h"
#include "MSPTaskElements.h"

// The resource and assignment sections of a file. Only a few fields reach the model; the rest are read
// so that a file is parsed whole, and never written.

class MSPRate : public MSPElement
{
public:
    // Dates are held as strings throughout these classes, so code that compares or calculates with
    // them must convert them first.
    std::optional<QString> pRatesFrom;
    std::optional<QString> pRatesTo;
    std::optional<qint64> pRateTable;
    // Empty and 0.0 are different states: the first means no rate was set, the second a rate of
    // zero. Use value_or() only where that difference does not matter.
    std::optional<double> pStandardRate;
    std::optional<qint64> pStandardRateFormat;
    std::optional<double> pOvertimeRate;
    std::optional<qint64> pOvertimeRateFormat;
    std::optional<double> pCostPerUse;

    // Overrides the base class's virtual method, so a call through an MSPElement reference still
    // gets this class's table.
    const MSPBindings &bindings() const override;
};

class MSPRates : public MSPElement
{
public:
    // Room for one rate only. Holding several would take a QList, as in MSPResources, along with a
    // matching change to the binding.
    std::shared_ptr<MSPRate> pRate;

    const MSPBindings &bindings() const override;
};

class MSPAvailabilityPeriod : public MSPElement
{
public:
    std::optional<QString> pAvailableFrom;
    std::optional<QString> pAvailableTo;
    std::optional<double> pAvailableUnits;

    const MSPBindings &bindings() const override;
};

class MSPAvailabilityPeriods : public MSPElement
{
public:
    // Null until a period is set, so having the container does not mean there is a period inside
    // it.
    std::shared_ptr<MSPAvailabilityPeriod> pAvailablePeriod;

    const MSPBindings &bindings() const override;
};

class MSPBaselineResource : public MSPElement
{
public:
    // An integer here but a string in MSPBaselineAssignment, so code cannot treat the two
    // baselines alike.
    std::optional<qint64> pNumber;
    std::optional<QString> pWork;
    std::optional<double> pCost;
    std::optional<double> pBCWS;
    std::optional<double> pBCWP;

    const MSPBindings &bindings() const override;
};

class MSPBaselineAssignment : public MSPElement
{
public:
    std::shared_ptr<MSPTimephasedData> pTimephasedData;
    std::optional<QString> pNumber;
    std::optional<QString> pStart;
    std::optional<QString> pFinish;
    std::optional<QString> pWork;
    // Text, whereas pBCWS and pBCWP just below are doubles. Arithmetic that mixes them needs a
    // conversion first.
    std::optional<QString> pCost;
    std::optional<double> pBCWS;
    std::optional<double> pBCWP;

    const MSPBindings &bindings() const override;
};

// "ExtendedAttribute" and "OutlineCode" are each read into two fields of different classes.
class MSPResource : public MSPElement
{
public:
    // Assignments point to a resource through this number, by way of MSPAssignment::pResourceUID.
    // Changing it on one side alone cuts that link.
    std::optional<qint64> pUID;
    std::optional<qint64> pID;
    std::optional<QString> pName;
    std::optional<qint64> pType;
    // Flags are integers inside optionals, so a bare test such as if (pIsNull) is also true for a
    // stored 0. Test the value as well, as isWorkResource() does for pType.
    std::optional<qint64> pIsNull;
    std::optional<QString> pInitials;
    std::optional<QString> pPhonetics;
    std::optional<QString> pNTAccount;
    std::optional<QString> pMaterialLabel;
    std::optional<QString> pCode;
    std::optional<QString> pGroup;
    std::optional<qint64> pWorkGroup;
    std::optional<QString> pEmailAddress;
    std::optional<QString> pHyperlink;
    std::optional<QString> pHyperlinkAddress;
    std::optional<QString> pHyperlinkSubAddress;
    std::optional<double> pMaxUnits;
    std::optional<double> pPeakUnits;
    std::optional<qint64> pOverAllocated;
    std::optional<QString> pAvailableFrom;
    std::optional<QString> pAvailableTo;
    std::optional<QString> pStart;
    std::optional<QString> pFinish;
    std::optional<qint64> pCanLevel;
    std::optional<qint64> pAccrueAt;
    // Amounts of work are strings while costs are doubles, but pWorkVariance further down is a
    // double too, so check the type of each field before calculating.
    std::optional<QString> pWork;
    std::optional<QString> pRegularWork;
    std::optional<QString> pOvertimeWork;
    std::optional<QString> pActualWork;
    std::optional<QString> pRemainingWork;
    std::optional<QString> pActualOvertimeWork;
    std::optional<QString> pRemainingOvertimeWork;
    std::optional<qint64> pPercentWorkComplete;
    std::optional<double> pStandardRate;
    std::optional<qint64> pStandardRateFormat;
    std::optional<double> pCost;
    std::optional<double> pOvertimeRate;
    std::optional<qint64> pOvertimeRateFormat;
    std::optional<double> pOvertimeCost;
    std::optional<double> pCostPerUse;
    std::optional<double> pActualCost;
    std::optional<double> pActualOvertimeCost;
    std::optional<double> pRemainingCost;
    std::optional<double> pRemainingOvertimeCost;
    std::optional<double> pWorkVariance;
    std::optional<double> pCostVariance;
    std::optional<double> pSV;
    std::optional<double> pCV;
    std::optional<double> pACWP;
    std::optional<qint64> pCalendarUID;
    std::optional<QString> pNotes;
    std::optional<double> pBCWS;
    std::optional<double> pBCWP;
    std::optional<qint64> pIsGeneric;
    std::optional<qint64> pIsInactive;
    std::optional<qint64> pIsEnterprise;
    std::optional<qint64> pBookingType;
    std::optional<QString> pActualWorkProtected;
    std::optional<QString> pActualOvertimeWorkProtected;
    std::optional<QString> pActiveDirectoryGUID;
    std::optional<QString> pCreationDate;
    // The first of three members bound to "ExtendedAttribute". This one and the list
    // pExtendedAttributeValues share a class, while pExtendedAttribute2 has another.
    std::shared_ptr<MSPExtendedAttribute> pExtendedAttribute;
    std::shared_ptr<MSPBaselineResource> pBaseline;
    std::shared_ptr<MSPOutlineCode> pOutlineCode;
    std::optional<qint64> pIsCostResource;
    std::optional<QString> pAssnOwner;
    std::optional<QString> pAssnOwnerGuid;
    std::optional<qint64> pIsBudget;
    // Separate from pAvailableFrom and pAvailableTo above, which are direct children of the
    // resource. Setting one does not update the other.
    std::shared_ptr<MSPAvailabilityPeriods> pAvailabilityPeriods;
    std::shared_ptr<MSPRates> pRates;
    std::shared_ptr<MSPExtendedAttribute2> pExtendedAttribute2;
    std::shared_ptr<MSPOutlineCode2> pOutlineCode2;
    std::shared_ptr<MSPTimephasedData> pTimephasedData;
    // Every "ExtendedAttribute" child, where the two fields above keep one.
    QList<std::shared_ptr<MSPExtendedAttribute>> pExtendedAttributeValues;

    const MSPBindings &bindings() const override;

    // The resource written first on export, holding UID 0 so that no resource of ours takes it.
    static std::shared_ptr<MSPResource> placeholderResource();
    // Meant for the object that placeholderResource() builds, which already has it assigned to
    // nodesOrder.
    static const QStringList &placeholderOrder();
    static const QStringList &resourceOrder();
    // "Type" 1 is a work resource; anything else, or none, a material one.
    bool isWorkResource() const { return pType && *pType == 1; }
};

class MSPResources : public MSPElement
{
public:
    // The list shares ownership of its resources, so a resource held elsewhere too outlives its
    // removal from here.
    QList<std::shared_ptr<MSPResource>> pResource;

    const MSPBindings &bindings() const override;
};

class MSPAssignment : public MSPElement
{
public:
    std::optional<qint64> pUID;
    std::optional<qint64> pTaskUID;
    // A value of 0 matches the placeholder's UID, so it does not stand for one of our own
    // resources, and it also differs from an empty field.
    std::optional<qint64> pResourceUID;
    std::optional<qint64> pPercentWorkComplete;
    std::optional<double> pActualCost;
    std::optional<QString> pActualFinish;
    std::optional<double> pActualOvertimeCost;
    std::optional<QString> pActualOvertimeWork;
    std::optional<QString> pActualStart;
    std::optional<QString> pActualWork;
    std::optional<double> pACWP;
    std::optional<qint64> pConfirmed;
    std::optional<double> pCost;
    std::optional<qint64> pCostRateTable;
    std::optional<double> pCostVariance;
    std::optional<double> pCV;
    std::optional<qint64> pDelay;
    std::optional<QString> pFinish;
    std::optional<qint64> pFinishVariance;
    std::optional<QString> pHyperlink;
    std::optional<QString> pHyperlinkAddress;
    std::optional<QString> pHyperlinkSubAddress;
    std::optional<double> pWorkVariance;
    std::optional<qint64> pHasFixedRateUnits;
    std::optional<qint64> pFixedMaterial;
    std::optional<qint64> pLevelingDelay;
    std::optional<qint64> pLevelingDelayFormat;
    std::optional<qint64> pLinkedFields;
    std::optional<qint64> pMilestone;
    std::optional<QString> pNotes;
    std::optional<qint64> pOverAllocated;
    std::optional<double> pOvertimeCost;
    std::optional<QString> pOvertimeWork;
    // A string here, but a double in MSPResource, so code for one class does not carry over to the
    // other.
    std::optional<QString> pPeakUnits;
    std::optional<QString> pRegularWork;
    std::optional<double> pRemainingCost;
    std::optional<double> pRemainingOvertimeCost;
    std::optional<QString> pRemainingOvertimeWork;
    std::optional<QString> pRemainingWork;
    std::optional<qint64> pResponsePending;
    std::optional<QString> pStart;
    std::optional<QString> pStop;
    std::optional<QString> pResume;
    std::optional<qint64> pStartVariance;
    std::optional<qint64> pSummary;
    std::optional<double> pSV;
    std::optional<double> pUnits;
    std::optional<qint64> pUpdateNeeded;
    std::optional<double> pVAC;
    std::optional<QString> pWork;
    std::optional<qint64> pWorkContour;
    std::optional<double> pBCWS;
    std::optional<double> pBCWP;
    std::optional<qint64> pBookingType;
    std::optional<QString> pActualWorkProtected;
    std::optional<QString> pActualOvertimeWorkProtected;
    std::optional<QString> pCreationDate;
    std::optional<QString> pAssnOwner;
    std::optional<QString> pAssnOwnerGuid;
    std::optional<double> pBudgetCost;
    std::optional<QString> pBudgetWork;
    // Despite the shared name this has the class of MSPResource::pExtendedAttribute2, not that of
    // MSPResource::pExtendedAttribute.
    std::shared_ptr<MSPExtendedAttribute2> pExtendedAttribute;
    std::shared_ptr<MSPBaselineAssignment> pBaseline;
    std::shared_ptr<MSPTimephasedData> pTimephasedData;

    const MSPBindings &bindings() const override;

    static const QStringList &assignmentOrder();
};

class MSPAssignments : public MSPElement
{
public:
    // List order is independent of the UIDs, so find an assignment by comparing pUID and not by
    // using the number as an index.
    QList<std::shared_ptr<MSPAssignment>> pAssignment;

    const MSPBindings &bindings() const override;
};
