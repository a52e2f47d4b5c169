#pragma once

// Registers the editors of the outline's editable columns (titles, durations, efforts, completion,
// cost, dates, relations, resources and notes). Called once at start-up.
void installGanttTableCellEditors();
