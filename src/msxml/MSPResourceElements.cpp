/*
 * Maps the child elements of the rate, availability, baseline, resource and assignment sections to
 * C++ members. Each bindings() override returns a table that pairs element names with pointers to
 * members of its own class, so code holding an MSPElement reaches the right table by virtual
 * dispatch. The container classes bind one repeated child name and so link the levels, from
 * MSPResources to MSPResource to MSPRates to MSPRate. The tables hold no element values, as these
 * live in the objects the member pointers are applied to. The functions after the tables supply
 * child name orders and a prefilled resource that uses one of them.
 */
#include "MSPResourceElements.h"

using mspbind::field;

// The string is the element name in the file and the second argument says which member belongs to
// it. Renaming a member is harmless as long as the string stays the same, while changing the
// string breaks the link to the file format.
const MSPBindings &MSPRate::bindings() const
{
    // A function-local static is built on the first call and then shared by every MSPRate, and
    // since C++11 that first construction is thread-safe. The returned reference stays valid until
    // static objects are destroyed at program exit, so callers need not copy the table.
    static const MSPBindings table{
        field(QStringLiteral("RatesFrom"), &MSPRate::pRatesFrom),
        field(QStringLiteral("RatesTo"), &MSPRate::pRatesTo),
        field(QStringLiteral("RateTable"), &MSPRate::pRateTable),
        field(QStringLiteral("StandardRate"), &MSPRate::pStandardRate),
        field(QStringLiteral("StandardRateFormat"), &MSPRate::pStandardRateFormat),
        field(QStringLiteral("OvertimeRate"), &MSPRate::pOvertimeRate),
        field(QStringLiteral("OvertimeRateFormat"), &MSPRate::pOvertimeRateFormat),
        field(QStringLiteral("CostPerUse"), &MSPRate::pCostPerUse),
    };
    return table;
}

// Binds the single child name of the container. The entry points at a shared pointer to another
// element class, so the nested rate is described by MSPRate::bindings() and not here.
const MSPBindings &MSPRates::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("Rate"), &MSPRates::pRate),
    };
    return table;
}

// The two limits are bound to string members and the units to a double, so the member's type, not
// the table text, decides what kind of value an entry carries.
const MSPBindings &MSPAvailabilityPeriod::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("AvailableFrom"), &MSPAvailabilityPeriod::pAvailableFrom),
        field(QStringLiteral("AvailableTo"), &MSPAvailabilityPeriod::pAvailableTo),
        field(QStringLiteral("AvailableUnits"), &MSPAvailabilityPeriod::pAvailableUnits),
    };
    return table;
}

// The element is named "AvailabilityPeriod" but the member is pAvailablePeriod. The two spellings
// differ, so a search for one does not find the other, and the string must keep the file's
// spelling.
const MSPBindings &MSPAvailabilityPeriods::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("AvailabilityPeriod"), &MSPAvailabilityPeriods::pAvailablePeriod),
    };
    return table;
}

// Baseline figures for a resource. The same element name, "Baseline", is bound in MSPAssignment to
// a different class, so which table applies depends on the parent element.
const MSPBindings &MSPBaselineResource::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("Number"), &MSPBaselineResource::pNumber),
        field(QStringLiteral("Work"), &MSPBaselineResource::pWork),
        field(QStringLiteral("Cost"), &MSPBaselineResource::pCost),
        field(QStringLiteral("BCWS"), &MSPBaselineResource::pBCWS),
        field(QStringLiteral("BCWP"), &MSPBaselineResource::pBCWP),
    };
    return table;
}

// Shares seven element names with the resource baseline and adds to some of them other member
// types: "Number" and "Cost" are strings here, but an integer and a double there. An entry copied
// from one table to the other must therefore name this class's own member.
const MSPBindings &MSPBaselineAssignment::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("TimephasedData"), &MSPBaselineAssignment::pTimephasedData),
        field(QStringLiteral("Number"), &MSPBaselineAssignment::pNumber),
        field(QStringLiteral("Start"), &MSPBaselineAssignment::pStart),
        field(QStringLiteral("Finish"), &MSPBaselineAssignment::pFinish),
        field(QStringLiteral("Work"), &MSPBaselineAssignment::pWork),
        field(QStringLiteral("Cost"), &MSPBaselineAssignment::pCost),
        field(QStringLiteral("BCWS"), &MSPBaselineAssignment::pBCWS),
        field(QStringLiteral("BCWP"), &MSPBaselineAssignment::pBCWP),
    };
    return table;
}

// Every field that a resource element can fill must have an entry here, because the table is the
// only place in this class that ties an element name to a member. A new member without an entry
// stays unconnected to the file.
const MSPBindings &MSPResource::bindings() const
{
    // Names are not unique in this table: "ExtendedAttribute" has three entries and "OutlineCode"
    // two, each pointing at a different member. Code that looks up a name must allow for several
    // matches, since stopping at the first one for "ExtendedAttribute" would reach
    // pExtendedAttribute and leave pExtendedAttributeValues, the list of them all, untouched.
    static const MSPBindings table{
        field(QStringLiteral("UID"), &MSPResource::pUID),
        field(QStringLiteral("ID"), &MSPResource::pID),
        field(QStringLiteral("Name"), &MSPResource::pName),
        field(QStringLiteral("Type"), &MSPResource::pType),
        field(QStringLiteral("IsNull"), &MSPResource::pIsNull),
        field(QStringLiteral("Initials"), &MSPResource::pInitials),
        field(QStringLiteral("Phonetics"), &MSPResource::pPhonetics),
        field(QStringLiteral("NTAccount"), &MSPResource::pNTAccount),
        field(QStringLiteral("MaterialLabel"), &MSPResource::pMaterialLabel),
        field(QStringLiteral("Code"), &MSPResource::pCode),
        field(QStringLiteral("Group"), &MSPResource::pGroup),
        field(QStringLiteral("WorkGroup"), &MSPResource::pWorkGroup),
        field(QStringLiteral("EmailAddress"), &MSPResource::pEmailAddress),
        field(QStringLiteral("Hyperlink"), &MSPResource::pHyperlink),
        field(QStringLiteral("HyperlinkAddress"), &MSPResource::pHyperlinkAddress),
        field(QStringLiteral("HyperlinkSubAddress"), &MSPResource::pHyperlinkSubAddress),
        field(QStringLiteral("MaxUnits"), &MSPResource::pMaxUnits),
        field(QStringLiteral("PeakUnits"), &MSPResource::pPeakUnits),
        field(QStringLiteral("OverAllocated"), &MSPResource::pOverAllocated),
        field(QStringLiteral("AvailableFrom"), &MSPResource::pAvailableFrom),
        field(QStringLiteral("AvailableTo"), &MSPResource::pAvailableTo),
        field(QStringLiteral("Start"), &MSPResource::pStart),
        field(QStringLiteral("Finish"), &MSPResource::pFinish),
        field(QStringLiteral("CanLevel"), &MSPResource::pCanLevel),
        field(QStringLiteral("AccrueAt"), &MSPResource::pAccrueAt),
        field(QStringLiteral("Work"), &MSPResource::pWork),
        field(QStringLiteral("RegularWork"), &MSPResource::pRegularWork),
        field(QStringLiteral("OvertimeWork"), &MSPResource::pOvertimeWork),
        field(QStringLiteral("ActualWork"), &MSPResource::pActualWork),
        field(QStringLiteral("RemainingWork"), &MSPResource::pRemainingWork),
        field(QStringLiteral("ActualOvertimeWork"), &MSPResource::pActualOvertimeWork),
        field(QStringLiteral("RemainingOvertimeWork"), &MSPResource::pRemainingOvertimeWork),
        field(QStringLiteral("PercentWorkComplete"), &MSPResource::pPercentWorkComplete),
        field(QStringLiteral("StandardRate"), &MSPResource::pStandardRate),
        field(QStringLiteral("StandardRateFormat"), &MSPResource::pStandardRateFormat),
        field(QStringLiteral("Cost"), &MSPResource::pCost),
        field(QStringLiteral("OvertimeRate"), &MSPResource::pOvertimeRate),
        field(QStringLiteral("OvertimeRateFormat"), &MSPResource::pOvertimeRateFormat),
        field(QStringLiteral("OvertimeCost"), &MSPResource::pOvertimeCost),
        field(QStringLiteral("CostPerUse"), &MSPResource::pCostPerUse),
        field(QStringLiteral("ActualCost"), &MSPResource::pActualCost),
        field(QStringLiteral("ActualOvertimeCost"), &MSPResource::pActualOvertimeCost),
        field(QStringLiteral("RemainingCost"), &MSPResource::pRemainingCost),
        field(QStringLiteral("RemainingOvertimeCost"), &MSPResource::pRemainingOvertimeCost),
        field(QStringLiteral("WorkVariance"), &MSPResource::pWorkVariance),
        field(QStringLiteral("CostVariance"), &MSPResource::pCostVariance),
        field(QStringLiteral("SV"), &MSPResource::pSV),
        field(QStringLiteral("CV"), &MSPResource::pCV),
        field(QStringLiteral("ACWP"), &MSPResource::pACWP),
        field(QStringLiteral("CalendarUID"), &MSPResource::pCalendarUID),
        field(QStringLiteral("Notes"), &MSPResource::pNotes),
        field(QStringLiteral("BCWS"), &MSPResource::pBCWS),
        field(QStringLiteral("BCWP"), &MSPResource::pBCWP),
        field(QStringLiteral("IsGeneric"), &MSPResource::pIsGeneric),
        field(QStringLiteral("IsInactive"), &MSPResource::pIsInactive),
        field(QStringLiteral("IsEnterprise"), &MSPResource::pIsEnterprise),
        field(QStringLiteral("BookingType"), &MSPResource::pBookingType),
        field(QStringLiteral("ActualWorkProtected"), &MSPResource::pActualWorkProtected),
        field(QStringLiteral("ActualOvertimeWorkProtected"), &MSPResource::pActualOvertimeWorkProtected),
        field(QStringLiteral("ActiveDirectoryGUID"), &MSPResource::pActiveDirectoryGUID),
        field(QStringLiteral("CreationDate"), &MSPResource::pCreationDate),
        field(QStringLiteral("ExtendedAttribute"), &MSPResource::pExtendedAttribute),
        field(QStringLiteral("Baseline"), &MSPResource::pBaseline),
        field(QStringLiteral("OutlineCode"), &MSPResource::pOutlineCode),
        field(QStringLiteral("IsCostResource"), &MSPResource::pIsCostResource),
        field(QStringLiteral("AssnOwner"), &MSPResource::pAssnOwner),
        field(QStringLiteral("AssnOwnerGuid"), &MSPResource::pAssnOwnerGuid),
        field(QStringLiteral("IsBudget"), &MSPResource::pIsBudget),
        field(QStringLiteral("AvailabilityPeriods"), &MSPResource::pAvailabilityPeriods),
        field(QStringLiteral("Rates"), &MSPResource::pRates),
        field(QStringLiteral("ExtendedAttribute"), &MSPResource::pExtendedAttribute2),
        field(QStringLiteral("OutlineCode"), &MSPResource::pOutlineCode2),
        field(QStringLiteral("TimephasedData"), &MSPResource::pTimephasedData),
        field(QStringLiteral("ExtendedAttribute"), &MSPResource::pExtendedAttributeValues),
    };
    return table;
}

// Here the bound member is a list, not a single pointer as in MSPRates, so one "Resource" name
// stands for any number of children.
const MSPBindings &MSPResources::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("Resource"), &MSPResources::pResource),
    };
    return table;
}

// Several names, such as "Work", "Cost" and "Start", also occur in the resource table. They do not
// clash, because each class has its own table and its own members.
const MSPBindings &MSPAssignment::bindings() const
{
    // Unlike in the resource table, each name occurs once here. "ExtendedAttribute" leads to one
    // pointer of the type MSPExtendedAttribute2, with no list beside it.
    static const MSPBindings table{
        field(QStringLiteral("UID"), &MSPAssignment::pUID),
        field(QStringLiteral("TaskUID"), &MSPAssignment::pTaskUID),
        field(QStringLiteral("ResourceUID"), &MSPAssignment::pResourceUID),
        field(QStringLiteral("PercentWorkComplete"), &MSPAssignment::pPercentWorkComplete),
        field(QStringLiteral("ActualCost"), &MSPAssignment::pActualCost),
        field(QStringLiteral("ActualFinish"), &MSPAssignment::pActualFinish),
        field(QStringLiteral("ActualOvertimeCost"), &MSPAssignment::pActualOvertimeCost),
        field(QStringLiteral("ActualOvertimeWork"), &MSPAssignment::pActualOvertimeWork),
        field(QStringLiteral("ActualStart"), &MSPAssignment::pActualStart),
        field(QStringLiteral("ActualWork"), &MSPAssignment::pActualWork),
        field(QStringLiteral("ACWP"), &MSPAssignment::pACWP),
        field(QStringLiteral("Confirmed"), &MSPAssignment::pConfirmed),
        field(QStringLiteral("Cost"), &MSPAssignment::pCost),
        field(QStringLiteral("CostRateTable"), &MSPAssignment::pCostRateTable),
        field(QStringLiteral("CostVariance"), &MSPAssignment::pCostVariance),
        field(QStringLiteral("CV"), &MSPAssignment::pCV),
        field(QStringLiteral("Delay"), &MSPAssignment::pDelay),
        field(QStringLiteral("Finish"), &MSPAssignment::pFinish),
        field(QStringLiteral("FinishVariance"), &MSPAssignment::pFinishVariance),
        field(QStringLiteral("Hyperlink"), &MSPAssignment::pHyperlink),
        field(QStringLiteral("HyperlinkAddress"), &MSPAssignment::pHyperlinkAddress),
        field(QStringLiteral("HyperlinkSubAddress"), &MSPAssignment::pHyperlinkSubAddress),
        field(QStringLiteral("WorkVariance"), &MSPAssignment::pWorkVariance),
        field(QStringLiteral("HasFixedRateUnits"), &MSPAssignment::pHasFixedRateUnits),
        field(QStringLiteral("FixedMaterial"), &MSPAssignment::pFixedMaterial),
        field(QStringLiteral("LevelingDelay"), &MSPAssignment::pLevelingDelay),
        field(QStringLiteral("LevelingDelayFormat"), &MSPAssignment::pLevelingDelayFormat),
        field(QStringLiteral("LinkedFields"), &MSPAssignment::pLinkedFields),
        field(QStringLiteral("Milestone"), &MSPAssignment::pMilestone),
        field(QStringLiteral("Notes"), &MSPAssignment::pNotes),
        field(QStringLiteral("OverAllocated"), &MSPAssignment::pOverAllocated),
        field(QStringLiteral("OvertimeCost"), &MSPAssignment::pOvertimeCost),
        field(QStringLiteral("OvertimeWork"), &MSPAssignment::pOvertimeWork),
        field(QStringLiteral("PeakUnits"), &MSPAssignment::pPeakUnits),
        field(QStringLiteral("RegularWork"), &MSPAssignment::pRegularWork),
        field(QStringLiteral("RemainingCost"), &MSPAssignment::pRemainingCost),
        field(QStringLiteral("RemainingOvertimeCost"), &MSPAssignment::pRemainingOvertimeCost),
        field(QStringLiteral("RemainingOvertimeWork"), &MSPAssignment::pRemainingOvertimeWork),
        field(QStringLiteral("RemainingWork"), &MSPAssignment::pRemainingWork),
        field(QStringLiteral("ResponsePending"), &MSPAssignment::pResponsePending),
        field(QStringLiteral("Start"), &MSPAssignment::pStart),
        field(QStringLiteral("Stop"), &MSPAssignment::pStop),
        field(QStringLiteral("Resume"), &MSPAssignment::pResume),
        field(QStringLiteral("StartVariance"), &MSPAssignment::pStartVariance),
        field(QStringLiteral("Summary"), &MSPAssignment::pSummary),
        field(QStringLiteral("SV"), &MSPAssignment::pSV),
        field(QStringLiteral("Units"), &MSPAssignment::pUnits),
        field(QStringLiteral("UpdateNeeded"), &MSPAssignment::pUpdateNeeded),
        field(QStringLiteral("VAC"), &MSPAssignment::pVAC),
        field(QStringLiteral("Work"), &MSPAssignment::pWork),
        field(QStringLiteral("WorkContour"), &MSPAssignment::pWorkContour),
        field(QStringLiteral("BCWS"), &MSPAssignment::pBCWS),
        field(QStringLiteral("BCWP"), &MSPAssignment::pBCWP),
        field(QStringLiteral("BookingType"), &MSPAssignment::pBookingType),
        field(QStringLiteral("ActualWorkProtected"), &MSPAssignment::pActualWorkProtected),
        field(QStringLiteral("ActualOvertimeWorkProtected"), &MSPAssignment::pActualOvertimeWorkProtected),
        field(QStringLiteral("CreationDate"), &MSPAssignment::pCreationDate),
        field(QStringLiteral("AssnOwner"), &MSPAssignment::pAssnOwner),
        field(QStringLiteral("AssnOwnerGuid"), &MSPAssignment::pAssnOwnerGuid),
        field(QStringLiteral("BudgetCost"), &MSPAssignment::pBudgetCost),
        field(QStringLiteral("BudgetWork"), &MSPAssignment::pBudgetWork),
        field(QStringLiteral("ExtendedAttribute"), &MSPAssignment::pExtendedAttribute),
        field(QStringLiteral("Baseline"), &MSPAssignment::pBaseline),
        field(QStringLiteral("TimephasedData"), &MSPAssignment::pTimephasedData),
    };
    return table;
}

// Same shape as the resource container: one child name bound to a list, so the assignments stay
// separate objects in one parent.
const MSPBindings &MSPAssignments::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("Assignment"), &MSPAssignments::pAssignment),
    };
    return table;
}

// The orders of the format's own application (the published schema's sequence).
const QStringList &MSPResource::placeholderOrder()
{
    // Seven names, each of which also has an entry in the bindings table. The list differs from
    // resourceOrder() by leaving out "CalendarUID" and "ExtendedAttribute". It is kept as a list
    // of its own, so a change to the order of ordinary resources has to be repeated here if it
    // should hold for the placeholder too.
    static const QStringList order{
        QStringLiteral("UID"),          QStringLiteral("Name"),         QStringLiteral("Type"),
        QStringLiteral("MaxUnits"),     QStringLiteral("StandardRate"), QStringLiteral("CostPerUse"),
        QStringLiteral("Notes"),
    };
    return order;
}

// Order for ordinary resources. It returns a reference to one shared list, which is const so that
// no caller can reorder it for the others.
const QStringList &MSPResource::resourceOrder()
{
    // Position carries the meaning, so this must not be sorted or regrouped: "CalendarUID" sits
    // between "CostPerUse" and "Notes", and "ExtendedAttribute" comes last. The spelling has to
    // match the bindings table exactly, as these strings are the only link between a position and
    // a field.
    static const QStringList order{
        QStringLiteral("UID"),          QStringLiteral("Name"),         QStringLiteral("Type"),
        QStringLiteral("MaxUnits"),     QStringLiteral("StandardRate"), QStringLiteral("CostPerUse"),
        QStringLiteral("CalendarUID"),  QStringLiteral("Notes"),        QStringLiteral("ExtendedAttribute"),
    };
    return order;
}

// Makes a new object on each call, so a caller can fill in or change its copy without affecting
// another. Members not assigned below keep their defaults, which means optional ones such as pName
// and pMaxUnits are empty even though placeholderOrder() lists their names.
std::shared_ptr<MSPResource> MSPResource::placeholderResource()
{
    auto resource = std::make_shared<MSPResource>();
    // The same tag that MSPResources binds for its children, so the placeholder sits among the
    // ordinary resources under one name.
    resource->nodeName = QStringLiteral("Resource");
    // Uses the shorter order, not resourceOrder(). The order names neither "ID" nor "IsNull",
    // although both fields are given values below.
    resource->nodesOrder = placeholderOrder();
    // Assigning 0 gives the optional a value, which is not the same as leaving it empty:
    // pUID.has_value() is true and *pUID is 0. Ordinary resources need numbers from 1 up to keep
    // clear of it.
    resource->pUID = 0;
    resource->pID = 0;
    // With 1 here isWorkResource() returns true for the placeholder, so code that loops over work
    // resources has to tell it apart by its UID of 0.
    resource->pType = 1;
    resource->pIsNull = 0;
    // Ownership passes to the caller through the shared pointer, as no reference to the object is
    // kept here.
    return resource;
}

// Order for the children of an assignment. Like the other two orders it is static, so it can be
// had without an MSPAssignment object.
const QStringList &MSPAssignment::assignmentOrder()
{
    // Eleven names out of the much longer bindings table. The sequence is neither that of the
    // table nor one of meaning: "Finish" comes before "Milestone" and "Start" only after
    // "RemainingWork", so a new name needs its proper place and not simply the end.
    static const QStringList order{
        QStringLiteral("UID"),          QStringLiteral("TaskUID"),   QStringLiteral("ResourceUID"),
        QStringLiteral("PercentWorkComplete"), QStringLiteral("ActualWork"), QStringLiteral("Finish"),
        QStringLiteral("Milestone"),    QStringLiteral("RemainingWork"), QStringLiteral("Start"),
        QStringLiteral("Units"),        QStringLiteral("Work"),
    };
    return order;
}
