#!/usr/bin/env python3
"""Writes src/database/tournleague.cpp: the fixed schedules of the two leagues.

Run from the top folder: python3 tools/leaguetables.py > src/database/tournleague.cpp

Rows are (home slot, away slot, weekday, month, day, light, season year),
weekday 0 Sunday, month 0 January, on the competition calendar whose
February has 29 days.  Season year 0 starts with Saturday 14 August.

20 teams: 380 rows, 38 rounds (a double round robin, the second half the
first with home and away exchanged) on 86 dates from Saturday 14 August to
Sunday 14 May: 35 weekend rounds, mostly on the Saturday with some games
on Sunday and Monday, the last all on the Sunday, and three midweek rounds
split over Tuesday and Wednesday.  289 rows fall on a Saturday.

18 teams: 306 rows, 34 rounds on 49 dates from Friday 13 August to Friday
27 May: a Saturday round, some with one game on the Friday before or the
Sunday after.
"""
import sys

MONTHDAYS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
SATURDAY = 6


def date(offset):
    """(month, day, year, weekday) of a day counted from Saturday 14 August."""
    month, day, year = 7, 14, 0
    if offset < 0:
        # Only the day before the start is ever asked for.
        assert offset == -1
        return 7, 13, 0, 5
    for _ in range(offset):
        day += 1
        if day > MONTHDAYS[month]:
            day = 1
            month += 1
            if month == 12:
                month, year = 0, year + 1
    return month, day, year, (SATURDAY + offset) % 7


def rounds(n, first_round):
    """A double round robin of n slots in 2(n-1) rounds of (home, away) pairs.

    The circle method over an order of the slots chosen so that round 0 is
    first_round (pairs in the given orientation, when given)."""
    if first_round:
        order = [0] * n
        for i, (a, b) in enumerate(first_round):
            order[i], order[n - 1 - i] = a, b
    else:
        order = list(range(n))
    half = []
    for r in range(n - 1):
        arr = [order[0]] + order[1:][r:] + order[1:][:r]
        pairs = []
        for i in range(n // 2):
            a, b = arr[i], arr[n - 1 - i]
            if i == 0:
                home = a if r % 2 == 0 else b
            else:
                home = a if (i + r) % 2 == 1 else b
            pairs.append((home, b if home == a else a))
        half.append(pairs)
    if first_round:
        half[0] = list(first_round)
    return half + [[(b, a) for (a, b) in rnd] for rnd in half]


def league20():
    first = [(2, 6), (5, 4), (7, 1), (11, 9), (12, 8), (15, 18), (16, 10), (19, 17), (13, 3), (0, 14)]
    rr = rounds(20, first)
    skipped = {8, 13, 20, 27, 33}      # weekends without a league round
    midweek = {5, 18, 29}              # a Tuesday and Wednesday round after these Saturdays
    slots = []                         # (kind, week)
    for week in range(40):
        if week not in skipped:
            slots.append(("weekend", week))
        if week in midweek:
            slots.append(("midweek", week))
    assert len(slots) == 38
    weekend_rounds = [s for s in slots if s[0] == "weekend"]
    # Extra days of the weekend rounds after the first and before the last:
    # every one has a Sunday (six of them two Sunday games), ten a Monday.
    middle = weekend_rounds[1:-1]
    assert len(middle) == 33
    no_monday = {w for w in midweek}
    monday_weeks = [w for (_, w) in middle if w not in no_monday][::3][:10]
    assert len(monday_weeks) == 10
    two_sundays = [w for (_, w) in middle][1::5][:6]
    assert len(two_sundays) == 6
    rows = []
    for r, (kind, week) in enumerate(slots):
        pairs = rr[r]
        sat = 7 * week
        if kind == "midweek":
            days = [sat + 3] * 5 + [sat + 4] * 5
        elif r == 0:
            days = [sat] * 8 + [sat + 1, sat + 2]
        elif week == 39:
            days = [sat + 1] * 10
        else:
            sundays = 2 if week in two_sundays else 1
            mondays = 1 if week in monday_weeks else 0
            days = [sat] * (10 - sundays - mondays) + [sat + 1] * sundays + [sat + 2] * mondays
        for (home, away), off in zip(pairs, days):
            month, day, year, wd = date(off)
            light = 1 if wd in (0, 6) else 2
            rows.append((home, away, wd, month, day, light, year))
    return rows


def league18():
    rr = rounds(18, None)
    skipped = {3, 10, 17, 18, 19, 20, 25, 30}   # weekends without a round (a winter break)
    weeks = [w for w in range(1, 41) if w not in skipped]
    assert len(weeks) == 32
    friday_weeks = weeks[::4][:7]
    sunday_weeks = [w for w in weeks[2::4]][:7]
    assert len(friday_weeks) == 7 and len(sunday_weeks) == 7
    rows = []
    for r in range(34):
        pairs = rr[r]
        if r == 0:
            days = [-1] + [0] * 8
        elif r == 33:
            days = [7 * 41] * 9              # Saturday 27 May
        else:
            week = weeks[r - 1]
            sat = 7 * week
            if week in friday_weeks:
                days = [sat - 1] + [sat] * 8
            elif week in sunday_weeks:
                days = [sat] * 8 + [sat + 1]
            else:
                days = [sat] * 9
        for (home, away), off in zip(pairs, days):
            month, day, year, wd = date(off)
            light = 1 if wd in (0, 6) else 2
            rows.append((home, away, wd, month, day, light, year))
    return rows


def emit(name, rows, out):
    out.write("const ScheduleRow %s[%d] = {\n" % (name, len(rows) + 1))
    for r in rows:
        out.write("    {%d, %d, %d, %d, %d, %d, %d},\n" % r)
    out.write("    {SCHEDULE_END, 0, 0, 0, 0, 0, 0},\n};\n")


def main():
    out = sys.stdout
    out.write("// The fixed schedules of the two leagues.  Written by tools/leaguetables.py;\n")
    out.write("// change the generator, not this file.\n")
    out.write('#include "database/tournfix.h"\n\n')
    emit("TOURN_league20", league20(), out)
    out.write("\n")
    emit("TOURN_league18", league18(), out)


if __name__ == "__main__":
    main()
